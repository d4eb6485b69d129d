// The look-up proofs of the solve driver's register pre-pass, the register refill from remembered
// positions, and the preparation of a start board.
#include <cstring>
#include <string>

#include "core/MaterialCounts.h"
#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/driver/SolveProblem.h"

// CheckStartPositionForTask picks between these two texts by the parity of the plies: an odd count
// means White moves first and the black king may not stand attacked, an even count means Black
// moves first and the white king may not.
const char* const BlackKingInCheckText = "Black king cannot be checked in the mate task starting postition.";
const char* const WhiteKingInCheckText = "White king cannot be checked in the mate-defence task starting postition.";

namespace {

// Men besides the kings up to which a board without coverage may still ask the register unfiltered.
constexpr int UnfilteredLookupMen = 7;
constexpr u16 UnfilteredLookupPlies = 16;

// True inside a nested deepening that still has additional moves to spend. The look-ups below then
// run even where too few plies are left for their usual minimum of 3.
bool InPositiveDeepening(const TChessboard& b)
{
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    return d.DeepeningNesting != 0 && d.AdditionalMovesAllowance > 0;
}

// 1 mated, 0 not mated, -1 no answer.
int AskGlobalRegister(const TChessboard& reply, u16 maxPlies)
{
    // A null sub-register means there is nothing to ask and gives -1. One that was obtained has to
    // reach the release below, so no return may be put in between.
    TGlobalSubregister* sub = nullptr;
    if (reply.NodeFlags & NF_GLOBAL_REGISTER_COVERED) {
        sub = GetOrLoadSubregister(reply);
    } else {
        const TSearchStateData& d = reply.PlyStack->SearchState.Data;
        if (CountMen(reply) < UnfilteredLookupMen && d.InDeepeningSearch && d.DeepeningDepth >= UnfilteredLookupPlies)
            sub = GetOrLoadSubregisterUnfiltered(reply);
    }
    if (!sub) return -1;
    int answer = -1;
    // With castling or en-passant rights present the index is not asked, and the answer stays -1.
    if (HasNoCastlingOrEnPassantRights(reply)) {
        const u16 v = IsMateByIndex(sub, reply);
        // With maxPlies 5, an index value of 5 gives 1, while 7 or 0 gives 0. The no-answer value
        // is excluded before the comparison, so it cannot pass for a mate that takes too long.
        if (v == 0 || (v != GlobalRegisterNoAnswer && v > maxPlies)) answer = 0;
        else if (v != GlobalRegisterNoAnswer) answer = 1;
    }
    ReleaseGlobalSubregister(sub);
    return answer;
}

// 1 the reply is mated, 0 it is known not to be, -1 open.
int IsReplyMatedByLookup(TChessboard& reply, u16 maxPlies)
{
    // The temporary register is asked first and can settle the reply either way. TR_NO_ANSWER
    // falls through to the short searches.
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(reply);
    if (reg && (reply.PliesLeft >= 3 || InPositiveDeepening(reply)) && IsRegisterApplicable(reply)) {
        const i8 r = reg->Find(maxPlies, reply, reply.Heur, reply.HeurParams);
        if (r >= 1) return 1;
        if (r > TR_NO_ANSWER) return 0;
    }
    if (maxPlies >= 3) {
        bool mate;
        if (reply.PliesLeft == 1) {
            mate = reply.HasWhiteMateInOne();
        } else if (reply.PliesLeft > 3) {
            // The search for a mate in two gets a copy cut to 3 plies, so the reply keeps its own
            // ply count for the global register look-up.
            TChessboard& copy = *reply.PlyStack->ChildSlot(reply.PliesLeft);
            copy = reply;
            copy.PliesLeft = 3;
            mate = HasWhiteMateInTwo(copy);
        } else {
            mate = HasWhiteMateInTwo(reply);
        }
        if (mate) return 1;
    }
    // A short search that finds nothing does not refute a longer mate, so the register has the
    // last word.
    return AskGlobalRegister(reply, maxPlies);
}

} // namespace

// Counts the moves that carry KeepMark and also have a sort key other than 0; a marked move with
// key 0 is left out.
u8 CountFlaggedMoves(u8 count, const TMove* moves)
{
    u8 n = 0;
    for (int i = 0; i < count; ++i)
        if ((moves[i].Promotion & KeepMark) && moves[i].SortKey != 0) ++n;
    return n;
}

// Returns 1 when every playable reply is proved mated, 0 when one is not, and -1 when none is
// refuted but at least one stays open. A maxPlies of 0 stands for one ply less than the board has
// left.
i8 AreAllBlackRepliesMatedByLookup(TChessboard& board, u16 maxPlies)
{
    if (maxPlies == 0) maxPlies = (u16)(board.PliesLeft - 1);
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, replies);
    bool open = false, played = false;
    TChessboard& reply = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < count; ++i) {
        reply = board;
        reply.Parent = &board;
        TMove m = replies[i];
        const i8 made = reply.MakeBlackMove(&m, false);
        // Such a move does not count as played, so it cannot hide a mate or stalemate from the
        // test after the loop.
        if (made == 0) continue;
        if (made < 0) return 0;
        played = true;
        const int mated = IsReplyMatedByLookup(reply, maxPlies);
        if (mated == 0) return 0;
        // An open reply does not end the loop, because a later one may still be refuted and turn
        // the answer into 0.
        if (mated < 0) open = true;
    }
    // Without a playable reply it is mate if the black king is in check, otherwise stalemate,
    // which is no mate.
    if (!played) return board.BlackKingChecker >= 0 ? 1 : 0;
    return open ? -1 : 1;
}

// Takes the first move whose replies are all proved mated. False only means that the look-ups
// proved nothing, and `move` is then left untouched.
bool FindWhiteMoveMatingByLookup(TChessboard& board, TMove& move)
{
    if (board.PliesLeft < 3 && !InPositiveDeepening(board)) return false;
    if (!IsRegisterApplicable(board)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        // White's move and Black's reply use two plies: with 5 left, each reply must be mated
        // within 3. An open result (-1) is not enough.
        if (AreAllBlackRepliesMatedByLookup(child, (u16)(board.PliesLeft - 2)) > 0) {
            move = moves[i];
            return true;
        }
    }
    return false;
}

void TProblemContext::InsertPositionIntoRegister(const TChessboard& board)
{
    TAggregatedTemporaryChessboardRegister* reg = TemporaryRegister;
    if (!reg) return;
    const u32 capacity = reg->Capacity.load();
    if (capacity == 0) return;
    // The clean-up runs on the register that owns this one, this one itself when it stands alone.
    TAggregatedTemporaryChessboardRegister& cleanupTarget = reg->Owner ? *reg->Owner : *reg;
    // One copy serves all entries: only its squares are replaced, and the rest of the record stays
    // that of the given board.
    TChessboard record = board;
    for (const TEvaluatedPosition& e : CopyEvaluatedPositions(*this)) {
        // The look-ahead that found these mates pruned both sides: they hold under its heuristics only.
        if (e.Heur == 0) continue;
        std::memcpy(record.Fields, e.Squares.data(), sizeof record.Fields);
        if (reg->GetElementsCount() >= capacity) EmptySomeDataWhenRegisterFull(cleanupTarget, 0);
        // A clean-up that freed nothing (one ran a moment ago) leaves the entry out.
        if (reg->GetElementsCount() >= capacity) continue;
        reg->AddWithFlag(e.Plies, record, e.Heur, e.HeurParams, 0);
    }
}

void CheckStipulationPlies(u16 plies)
{
    // Plies become moves by rounding up, so 5 and 6 plies both read as 3 moves in the message.
    if (plies >= 1 && plies <= MaxStipulationPlies) return;
    if (plies == 0) throw ChessException("Invalid stipulation: #0");
    const std::string text = "Stipulation too long: #" + std::to_string((plies + 1) / 2) + " (at most " +
                             std::to_string((MaxStipulationPlies + 1) / 2) + " moves)";
    throw ChessException(text.c_str());
}

void CheckStartPositionForTask(TChessboard& board, u16 plies, bool bValidity, const u8* squares)
{
    // The ply stack has one slot per ply: a longer task would build its children past its end.
    CheckStipulationPlies(plies);
    board.PliesLeft = board.RootPliesLeft = plies;
    board.CheckPositionValidity(bValidity);
    if (plies & 1) {
        if (IsFieldAttackedByWhite(board, board.BlackKingFile, board.BlackKingRank)) throw ChessException(BlackKingInCheckText);
    } else if (board.IsFieldAttackedByBlack(board.WhiteKingFile, board.WhiteKingRank)) {
        throw ChessException(WhiteKingInCheckText);
    }
    TProblemContext* problem = board.Problem;
    // A board without a problem has had all its checks by now; only the counters and the start
    // material need one.
    if (!problem) return;
    problem->ProgressPercent.exchange(0.0f);
    problem->NodeCounter.exchange(0);
    problem->DefenceNodeCounter.exchange(0);
    u8 figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    TChessboard::CountFiguresAndPawns(squares ? squares : board.Fields, figures, pawns, whiteFigures, whitePawns);
    u8* m = problem->StartMaterial;
    m[0] = figures;
    m[1] = pawns;
    m[2] = whiteFigures;
    m[3] = whitePawns;
    // Black's share is the total less White's: 9 figures with 5 white ones leave 4. The sums below
    // build on the entries filled before them, so the order matters.
    m[4] = (u8)(figures - whiteFigures);
    m[5] = (u8)(pawns - whitePawns);
    m[6] = (u8)(figures + pawns);
    m[7] = (u8)(whiteFigures + whitePawns);
    m[8] = (u8)(m[4] + m[5]);
    m[9] = board.BlackQueens;
}
