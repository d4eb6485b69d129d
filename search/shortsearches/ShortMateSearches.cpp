// The mate-in-two, -three and -four searches: the short leaves of the engine, called from every
// level of it, so they allocate nothing and share their answers through the temporary register.
#include "search/shortsearches/RegisterProbe.h"
#include "search/shortsearches/ShortMateSearches.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// The plies of each search's own question: its register entries are read and written at this depth.
constexpr u16 MateInTwoPlies = 3;
constexpr u16 MateInThreePlies = 5;
constexpr u16 MateInFourPlies = 7;

enum class TShortSearch { Two, Three, Four };

constexpr u16 RegisterDepth(TShortSearch kind)
{
    return kind == TShortSearch::Two ? MateInTwoPlies : kind == TShortSearch::Three ? MateInThreePlies : MateInFourPlies;
}


TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard& b) { return TemporaryRegisterOf(b); }

// 1 mate known within the depth, 0 no mate known within it, -1 nothing that answers.
int LookUpShortMate(const TChessboard& board, TShortSearch kind)
{
    TAggregatedTemporaryChessboardRegister* reg = RegisterOf(board);
    if (!reg || !IsRegisterApplicable(board)) return -1;
    if (kind == TShortSearch::Two && board.PliesLeft <= 2) {
        const TSearchStateData& s = board.PlyStack->SearchState.Data;
        if (s.DeepeningNesting == 0 || s.AdditionalMovesAllowance <= 0) return -1;
    }
    return LookUpRegisterAnswer(*reg, board, RegisterDepth(kind));
}

namespace {

// The register a short search may store its answer in, null when it may not: a search cancelled from
// outside, or on a thread that stopped itself, keeps its answer to itself, so that nothing half-finished
// reaches the register.
TAggregatedTemporaryChessboardRegister* RegisterForShortSearchAnswer(const TChessboard& board)
{
    TAggregatedTemporaryChessboardRegister* reg = RegisterOf(board);
    if (!reg || board.PliesLeft < 3 || !IsRegisterApplicable(board)) return nullptr;
    const TSolveState& st = board.Problem->SolveState;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u8 state = st.GetState();
    if ((state == SS_SKIPMOVE || state == SS_STOP) && st.Addresses(ContextNumberOf(s))) return nullptr;
    if (LoadStopLevel(s) > 1 || LoadCancelCount(s) != 0 || s.OwnStop) return nullptr;
    return reg;
}

} // namespace

// The heuristics under which the move makers refuse legal moves: Black's pawn moves at the block level
// (SH_USEBLOCKBLACKPAWNSLEVEL), so that a "mate" may rest on a defence that was never played, and the white
// king's moves off the blocking units (SH_SINGLEQUEENMATE), so that a "no mate" may rest on a move that was
// never tried. Under the other heuristics the move makers refuse no legal move.
constexpr u32 MoveRefusingHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL | SH_SINGLEQUEENMATE;

// Storing every answer whatever the board's heuristics would put an answer found under those that refuse
// moves into the register's own table as a fact: the one would count as a proved mate in every later search,
// the other would refute a key for good, in the last pass too. So such an answer is not stored.
bool MayStoreAsFact(const TChessboard& board) { return (board.Heur & MoveRefusingHeuristics) == 0; }

void StoreShortMate(const TChessboard& board, TShortSearch kind, bool isMate)
{
    if (!MayStoreAsFact(board)) return;
    TAggregatedTemporaryChessboardRegister* reg = RegisterForShortSearchAnswer(board);
    if (reg && reg->MakeRoomForEntry()) reg->InsertEntry(RegisterDepth(kind), board, isMate);
}

// No mate within the search's depth under the board's heuristics: into their sub-register, under the
// same conditions as StoreShortMate.
void StoreHeuristicNoMate(const TChessboard& board, TShortSearch kind)
{
    if (TAggregatedTemporaryChessboardRegister* reg = RegisterForShortSearchAnswer(board))
        reg->Add(RegisterDepth(kind), board, board.Heur, board.HeurParams);
}

// White must now mate in one move fewer after Black's reply.
bool IsMatedAfterReply(TChessboard& reply, TShortSearch kind, bool verifyHeuristics)
{
    switch (kind) {
    case TShortSearch::Two: return reply.HasWhiteMateInOne();
    case TShortSearch::Three: return HasWhiteMateInTwoClamped(reply);
    default: return verifyHeuristics ? HasWhiteShortMateVerifyingHeuristics(reply, 3) : HasWhiteMateInThree(reply);
    }
}

// The poll of the short searches. The routines themselves do not poll the stop state while they run; in
// that form a stop, skip or pause would not land within 100 ms, since a mate-in-three or -four search over
// a full move list takes longer. So they poll here, and a search that leaves is marked uncertain: the false
// it answers is no verdict. It is never stored (the uncertain search stores no no-mate, and the register
// refuses every store while the stop or skip addresses the thread), and its callers see the stop: the nodes
// and drivers above poll the same state before they take or store a verdict. A skip leaves no mark in the
// state once a node at or above its depth has served it, so leaving for one is counted as the nodes count
// theirs (CountSkipCut): the solve driver and the nodes above compare the count and take no verdict that
// this cut took part in, also when the false reached them by returns alone, with no poll between.
bool ShouldLeaveShortSearch(const TChessboard& board)
{
    if (!ShouldLeaveProbe(board)) return false;
    if (board.Problem && board.PlyStack) {
        TSolveState& st = board.Problem->SolveState;
        TSearchStateData& s = board.PlyStack->SearchState.Data;
        if (st.GetState() == SS_SKIPMOVE && st.Addresses(ContextNumberOf(s))) CountSkipCut(st, s);
    }
    return true;
}

// Every Black reply to the child is answered; uncertain is set when the reply filter cut the node.
bool AreAllRepliesMated(TChessboard& child, TShortSearch kind, bool verifyHeuristics, bool& uncertain)
{
    TMove replies[MaxMovesPerPosition];
    int count = GenerateFullBlackMoveList(child, replies);
    if (kind != TShortSearch::Two) {
        count = verifyHeuristics ? SearchRecursion::FilterAndOrderDefenderReplies<2, true, false>(child, (u8)count, replies)
                                 : SearchRecursion::FilterAndOrderReducedReplies(child, (u8)count, replies);
        if (count < 0) {
            uncertain = true;
            return false;
        }
    }
    bool replyPlayed = false;
    TChessboard& reply = *child.PlyStack->ChildSlot(child.PliesLeft);
    for (int i = 0; i < count; ++i) {
        // Between the replies of a mate-in-three or -four search too (ShouldLeaveShortSearch): one reply's
        // search below can take much of the 100 ms already.
        if (kind != TShortSearch::Two && ShouldLeaveShortSearch(child)) {
            uncertain = true;
            return false;
        }
        reply = child;
        reply.Parent = &child;
        const i8 made = reply.MakeBlackMove(&replies[i], false);
        if (made == 0) continue;
        if (made != 1) return false;
        replyPlayed = true;
        if (!IsMatedAfterReply(reply, kind, verifyHeuristics)) return false;
    }
    // Without any reply it is mate in check and stalemate out of it.
    return replyPlayed || child.BlackKingChecker >= 0;
}

bool SearchShortMate(TChessboard& board, TShortSearch kind, bool verifyHeuristics, bool& uncertain, TMove* mating = nullptr)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < count; ++i) {
        // At every White move (ShouldLeaveShortSearch): a cut search is uncertain, neither mate nor no-mate.
        if (ShouldLeaveShortSearch(board)) {
            uncertain = true;
            return false;
        }
        child = board;
        child.Parent = &board;
        if (!child.MakeWhiteMove(&moves[i])) continue;
        if (AreAllRepliesMated(child, kind, verifyHeuristics, uncertain)) {
            if (mating) *mating = TMove{moves[i].From, moves[i].To, moves[i].PromotionType(), 0};
            return true;
        }
    }
    return false;
}

// A "no mate" of a search that a stop or a skip met may rest on a shorter search below that left early.
bool IsNoMateCutShort(const TChessboard& board, u32 entryCuts)
{
    return board.PlyStack->SearchState.Data.RepetitionCuts != entryCuts || (board.Problem && IsThreadCalledBack(board));
}

bool RunShortMateSearch(TChessboard& board, TShortSearch kind)
{
    const int known = LookUpShortMate(board, kind);
    if (known >= 0) return known == 1;
    bool uncertain = false;
    // A repetition cut anywhere below, in this search or in the shorter searches it asks, makes a "no
    // mate" a verdict on the line above the board, which another line must not read.
    const u32 entryCuts = board.PlyStack->SearchState.Data.RepetitionCuts;
    const bool mate = SearchShortMate(board, kind, false, uncertain);
    if (!mate && IsNoMateCutShort(board, entryCuts)) uncertain = true;
    if (mate || !uncertain) StoreShortMate(board, kind, mate);
    return mate;
}

// The reply filter tests the special heuristics only under heuristics and before the last pass; without
// that test it keeps every reply the plain filter keeps, and the search is the exact one.
bool DoesFilterVerifyHeuristics(const TChessboard& b) { return b.Heur != 0 && b.Pass < 2; }

// The same search with the reply filter that tests the special heuristics. What it proves exactly (no
// heuristic test made) goes to the register's own table as the plain search's answers do; under an
// active heuristic test a mate is proved only against the replies the heuristics left and is not stored,
// and a no-mate goes to the heuristics' sub-register only.
bool RunShortMateSearchVerifyingHeuristics(TChessboard& board, TShortSearch kind)
{
    const bool heuristic = DoesFilterVerifyHeuristics(board);
    TAggregatedTemporaryChessboardRegister* reg = RegisterOf(board);
    if (reg && IsRegisterApplicable(board)) {
        const i8 known = reg->Find(RegisterDepth(kind), board, board.Heur, board.HeurParams);
        if (known == TR_MATE) return true;
        if (known == TR_NO_MATE) return false;
        if (known == TR_DOUBTFUL && board.Pass < 2) return false;
    }
    bool uncertain = false;
    const u32 entryCuts = board.PlyStack->SearchState.Data.RepetitionCuts;
    const bool mate = SearchShortMate(board, kind, true, uncertain);
    if (!mate && IsNoMateCutShort(board, entryCuts)) uncertain = true;
    if (!heuristic) {
        if (mate || !uncertain) StoreShortMate(board, kind, mate);
    } else if (!mate && !uncertain) {
        // Not into the own table: this no-mate rests on the heuristics' cuts, and as a fact there it would
        // refute the line for good, also in the last pass that searches without them.
        StoreHeuristicNoMate(board, kind);
    }
    return mate;
}

} // namespace

bool HasWhiteMateInTwo(TChessboard& board)
{
    // The two moves are played in the ply stack's slots below the board: without a ply stack there are none,
    // and with fewer than two plies they would run below the lowest slot. Only the mate in one answers then,
    // a mate found and no verdict on a longer one.
    if (!board.PlyStack) return board.HasWhiteMateInOne();
    if (board.PliesLeft < 2) return board.PliesLeft == 1 && board.HasWhiteMateInOne();
    // From two plies on the question is the two-move one, whatever the plies: there is room for its moves
    // below the board, and at two plies its answer is never stored and the register is read only inside an
    // iterative deepening that allows additional moves (LookUpShortMate, RegisterForShortSearchAnswer).
    return RunShortMateSearch(board, TShortSearch::Two);
}

bool HasWhiteMateInTwoNoLookup(TChessboard& board)
{
    if (board.PliesLeft < 2) return board.PliesLeft == 1 && HasWhiteMateInOneWithRefusedSquares(board);
    bool uncertain = false;
    const u32 entryCuts = board.PlyStack->SearchState.Data.RepetitionCuts;
    TMove mating{};
    const bool mate = SearchShortMate(board, TShortSearch::Two, false, uncertain, &mating);
    if (!mate && IsNoMateCutShort(board, entryCuts)) uncertain = true;
    if (mate || !uncertain) StoreShortMate(board, TShortSearch::Two, mate);
    if (mate) board.PlyStack->SearchState.Data.LastMatingMove = mating;
    return mate;
}

bool HasWhiteMateInTwoClamped(TChessboard& board)
{
    if (board.PliesLeft == 1) return board.HasWhiteMateInOne();
    // With more than 3 plies left the question is still the two-move one: it runs on a copy cut to 3 plies
    // (whatever the plies above that), which keeps the board's parent, so the line above it is the board's.
    return HasWhiteMateInTwo(CappedCopy(board, 3));
}

bool HasWhiteMateInThree(TChessboard& board)
{
    if (board.PliesLeft < MateInThreePlies) return HasWhiteMateInTwoClamped(board);
    return RunShortMateSearch(board, TShortSearch::Three);
}

bool HasWhiteMateInFour(TChessboard& board)
{
    if (board.PliesLeft < MateInFourPlies) return HasWhiteMateInThree(board);
    return RunShortMateSearch(board, TShortSearch::Four);
}

bool HasWhiteShortMateVerifyingHeuristics(TChessboard& board, int moves)
{
    if (moves >= 4 && board.PliesLeft >= MateInFourPlies) return RunShortMateSearchVerifyingHeuristics(board, TShortSearch::Four);
    if (board.PliesLeft < MateInThreePlies) return HasWhiteMateInTwoClamped(board);
    return RunShortMateSearchVerifyingHeuristics(board, TShortSearch::Three);
}

int LookUpRegisterAnswer(TAggregatedTemporaryChessboardRegister& reg, const TChessboard& board, u16 limit)
{
    TRegisterCounts counts;
    if (!reg.LookUpCounts(board.Fields, counts)) return -1;
    const u8 answer = AnswerFromRegisterCounts(counts, limit);
    return answer == ProbeNoAnswer ? -1 : answer;
}
