#include "search/seasnake/SeaSnakeFigureMoves.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "core/SpecialHeuristicNames.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/shortsearches/MateOrSafeQueen.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

// Where the unit that stood on `rootSquare` at the search root stands now; 255 once it was taken. After a
// look-ahead the line starts with the moves before the pattern, which the trace leaves out.
u8 PresentSquare(const TChessboard& board, u8 rootSquare)
{
    const bool lookAhead = board.Problem && !board.Problem->SeaSnakeOnlyAfterMoves.empty();
    return lookAhead ? TraceRootFigureSquare(board, rootSquare) : board.TraceFigureFromRoot(rootSquare);
}

// After the White move (`child`, Black to move): every duty square the held figure, still on its square
// before the move, can step to in the child is covered by White. A pinned figure's steps count as well:
// White still covers the squares it may reach once the pin is gone.
bool KeepsDuties(const TChessboard& board, const TChessboard& child, const std::vector<TSeaSnakeFigureDuty>& duties)
{
    for (const TSeaSnakeFigureDuty& duty : duties) {
        const u8 black = PresentSquare(board, duty.BlackFigureField);
        if (black >= 64 || !IsBlackFigure(board.Fields[black])) continue;
        TMove moves[32];
        const u8 n = GenerateBlackFigureMoves(child, black, moves);
        for (int i = 0; i < n; ++i) {
            if (!duty.Fields.Contains(moves[i].To)) continue;
            u8 attacker = 0;
            if (!child.FindWhiteAttackerOfField(SquareFile(moves[i].To), SquareRank(moves[i].To), &attacker)) return false;
        }
    }
    return true;
}

// With the black king walled in: Black has a reply, and after each White still mates or gets a queen Black
// cannot take.
bool IsLostForWalledKing(TChessboard& child)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(child, replies);
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        if (ShouldLeaveProbe(child)) return false;
        TChessboard& after = CopyIntoChildSlot(child);
        TMove m = replies[i];
        const i8 made = after.MakeBlackMove(&m, false);
        if (made == 0) continue;
        ++legal;
        if (made < 0 || !CanWhiteForceMateOrSafeQueenInFour(after)) return false;
    }
    return legal > 0 || child.BlackKingChecker >= 0;
}

// The test a reply must pass when nothing else settles it: mate within two moves, or (the twin) a mate the
// quicker-mate analysis proves.
using TReplyMateTest = bool (*)(TChessboard&);

// Black's reply `reply` (made: `after`) to a White move is met, for the lists of FindSeaSnakeBreakMoves
// and its twin.
bool IsReplyMet(TChessboard& board, TChessboard& after, const TMove& reply, TReplyMateTest mateTest)
{
    const TMove& last = board.LastMove;
    // Taking back Black's last move needs no mate: it only rejects the White move when it repeats a position
    // (4, 6, 8 ... plies up over reversible moves, same squares and black castling rights, the earlier one
    // with between 1 and the stipulation's plies left).
    if (reply.From == last.To && reply.To == last.From)
        return !after.Problem || !RepeatsEarlierPosition(after, after.Problem->StipulationPlies);
    if (reply.To == last.From && after.PliesLeft > 1) {
        const bool escapes = (board.Heur & SH_SEASNAKE) ? HasBlackFigureMoveAvoidingMate(after) > 0 : HasBlackFigureMoveAvoidingMateInOne(after) > 0;
        if (!escapes) return true;
    }
    return mateTest(after);
}

bool IsEveryReplyMet(TChessboard& board, TChessboard& child, TReplyMateTest mateTest)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(child, replies);
    for (int i = 0; i < n; ++i) {
        if (ShouldLeaveProbe(board)) return false;
        TChessboard& after = CopyIntoChildSlot(child);
        TMove m = replies[i];
        const i8 made = after.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0 || !IsReplyMet(board, after, replies[i], mateTest)) return false;
    }
    return true;
}

u8 ListWhiteMovesWhoseRepliesAreMet(TChessboard& board, TMove* out, TReplyMateTest mateTest)
{
    if (!board.PlyStack) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        if (ShouldLeaveProbe(board)) break;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (IsEveryReplyMet(board, child, mateTest)) out[count++] = moves[i];
    }
    return count;
}

} // namespace

u8 FindSeaSnakeBreakMoves(TChessboard& board, TMove* out) { return ListWhiteMovesWhoseRepliesAreMet(board, out, &HasWhiteMateWithinTwoMoves); }

u8 FindSeaSnakeCheckEvasionMoves(TChessboard& board, TMove* out)
{
    return ListWhiteMovesWhoseRepliesAreMet(board, out, &FindQuickerMateWithAdditionalMoves);
}

namespace {

// After the checking capture (`child`, Black in check) the evasion `evasion`, made in `after`, is harmless:
// it takes nothing, and the figure's return checks again and leaves Black only the evasion's way back.
bool IsEvasionAnsweredByReturn(const TChessboard& child, TChessboard& after, const TMove& capture, const TMove& evasion)
{
    if (child.Fields[evasion.To] != EMPTY) return false;
    TChessboard& back = CopyIntoChildSlot(after);
    TMove ret{capture.To, capture.From, 0, 0};
    if (!back.MakeWhiteMove(&ret) || back.BlackKingChecker < 0) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = KeepLegalBlackMoves(back, replies, GenerateBlackReplies(back, replies));
    return n == 1 && replies[0].From == evasion.To && replies[0].To == evasion.From;
}

// Every legal evasion of the checking capture is answered by the return (none at all counts too).
bool IsCheckingCaptureRepeatable(TChessboard& child, const TMove& capture)
{
    TMove evasions[MaxMovesPerPosition];
    const u8 n = child.GenerateBlackCheckEvasions(evasions);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyIntoChildSlot(child);
        TMove made = evasions[i];
        const i8 result = after.MakeBlackMove(&made, false);
        if (result < 0) return false;
        if (result == 0) continue;
        if (!IsEvasionAnsweredByReturn(child, after, capture, evasions[i])) return false;
    }
    return true;
}

} // namespace

u8 AppendCheckingCapturesOfBlackPawns(TChessboard& board, u8 count, TMove* out)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteReplies(board, moves);
    for (int i = 0; i < n && count < MaxMovesPerPosition; ++i) {
        const TMove m = moves[i];
        const u8 figure = board.Fields[m.From];
        if (figure == WKING || figure == WPAWN || board.Fields[m.To] != BPAWN) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        if (!child.MakeWhiteMove(&made) || child.BlackKingChecker < 0) continue;
        if (IsCheckingCaptureRepeatable(child, m)) out[count++] = m;
    }
    return count;
}

u8 AppendFigureMapMoves(TChessboard& board, TMove* out, u8 count)
{
    if (!board.Problem) return count;
    for (const auto& [rootSquare, duties] : board.Problem->SeaSnakeFigureMap) {
        const u8 from = PresentSquare(board, rootSquare);
        if (from >= 64 || !IsWhiteFigure(board.Fields[from]) || board.Fields[from] == WKING) continue;
        TMove moves[32];
        const u8 n = board.GenerateWhiteFigureMoves(from, moves);
        for (int i = 0; i < n && count < MaxMovesPerPosition; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = moves[i];
            if (!child.MakeWhiteMove(&m) || !KeepsDuties(board, child, duties)) continue;
            out[count++] = moves[i];
        }
    }
    return count;
}

u8 AppendBrokenOutFigureCaptures(TChessboard& board, int target, TMove* out, u8 count)
{
    if (!board.PlyStack) return count;
    const bool walled = board.PlyStack->SearchState.Data.SeaSnakeRecord.BlackKingWalled != 0;
    TMove moves[32];
    const u8 n = CollectWhiteFigureLegalTargets(board, target, moves);
    for (int i = 0; i < n && count < MaxMovesPerPosition; ++i) {
        if (ShouldLeaveProbe(board)) break;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (TestBlackRepliesForSeaSnake(child, nullptr) || (walled && IsLostForWalledKing(child))) out[count++] = moves[i];
    }
    return count;
}
