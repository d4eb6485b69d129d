// Material-gain searches.
#include "search/quickmates/MaterialGainSearches.h"

#include <algorithm>
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardtests/PawnFieldQueries.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/quickmates/QuietWhiteMoveLists.h"
#include "search/quickmates/SideMoveLists.h"

namespace {

enum class TGoal { LeafTest, NoBlackOfficers, CaptureGain, KeepGain };

struct TGoalRule {
    int PromotionLess;   // a White promotion gains the new figure's value less this
    int SeventhRankPawn; // what a white pawn on the seventh rank is worth when Black takes it
};

constexpr TGoalRule RuleOf(TGoal goal)
{
    switch (goal) {
    case TGoal::LeafTest: return {2, 2};
    case TGoal::NoBlackOfficers: return {1, 1};
    default: return {3, 3};
    }
}

int CounterThreat(const TChessboard& board) { return std::max(GetBestBlackPromotionGain(board), GetValueBlackCanCapture(board)); }

bool HasBlackOfficers(const TChessboard& b) { return b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens > 0; }

template <TGoal Goal>
bool Search(TChessboard& board, u8 depth, int threshold, int balance);

template <TGoal Goal>
bool IsGoalReached(TChessboard& child, int gain)
{
    switch (Goal) {
    case TGoal::LeafTest: {
        auto test = child.PlyStack->SearchState.Data.MaterialSearchLeafTest;
        return !test || test(child);
    }
    case TGoal::NoBlackOfficers: return !HasBlackOfficers(child);
    case TGoal::CaptureGain: return gain > 1;
    default: return true;
    }
}

// A White move that takes nothing and promotes nothing: its make writes no capture record and calls no
// capture or promotion hook, so all it leaves behind is the child slot and the cleared repetition word of
// the child's ply.
bool IsQuietWhiteMove(const TChessboard& b, const TMove& m)
{
    if (m.PromotionType() || b.Fields[m.To] != EMPTY) return false;
    return !(b.Fields[m.From] == WPAWN && SquareFile(m.From) != SquareFile(m.To));
}

// At the last White ply, whether a quiet move fails whatever its make gives: it gains nothing, so it stays
// below a threshold above the balance, keeps Black's officers on the board (but at the root of the
// one-colour mode that lifts a black bishop), and takes nothing for the capture goal. The leaf test's goal
// is left out: its test may write, and the next make must follow it.
template <TGoal Goal>
bool QuietMoveFailsAtLastPly(const TChessboard& board, int threshold, int balance)
{
    if constexpr (Goal == TGoal::LeafTest) return false;
    if (balance < threshold) return true;
    if constexpr (Goal == TGoal::NoBlackOfficers)
        return HasBlackOfficers(board) &&
               ((board.ModeFlags & MF_ONE_COLOUR_MODE_MASK) != 3 || board.PliesLeft != board.RootPliesLeft);
    return Goal == TGoal::CaptureGain;
}

template <TGoal Goal>
bool WhiteNode(TChessboard& board, u8 depth, int threshold, int balance)
{
    // At the last ply a quiet move that fails whatever its make gives is passed over once a move has been
    // made: the next move's copy overwrites the child slot whole, and every move made clears the repetition
    // word alike. The list's last is still made, for the position the slot keeps; and not where the child
    // slot is the board itself.
    const bool passQuiet = depth <= 1 && QuietMoveFailsAtLastPly<Goal>(board, threshold, balance) &&
                           board.PlyStack->ChildSlot(board.PliesLeft) != &board;
    // With quiet moves only, all the loop leaves is the last move's make and, when a move was made, the
    // cleared word: a last move that is made leaves both, and the rest of the list is not looked at.
    if (passQuiet) {
        TMove last;
        if (FindLastMoveOfQuietWhiteList(board, last)) {
            TChessboard& child = CopyIntoChildSlot(board);
            if (child.MakeWhiteMove(&last)) return false;
        }
    }
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListWhiteMoves(board, moves);
    bool madeOne = false;
    for (int i = 0; i < count; ++i) {
        // A stop or skip ends the search with no gain claimed; the shallow nodes are left to their callers.
        if (depth >= 3 && ShouldLeaveProbe(board)) return false;
        if (passQuiet && madeOne && i + 1 < count && IsQuietWhiteMove(board, moves[i])) continue;
        int gain = FigureValue(FigureTakenBy(board, moves[i]));
        if (moves[i].PromotionType()) gain += FigureValue(moves[i].PromotionType()) - RuleOf(Goal).PromotionLess;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        madeOne = true;
        if (balance + gain >= threshold) {
            // The counter-threat and the goals but the leaf test read the child only: the cheap goal test
            // goes first there. The leaf test is asked only after the counter-threat, as it always was.
            const bool reached = Goal == TGoal::LeafTest
                                     ? balance + gain - CounterThreat(child) >= threshold && IsGoalReached<Goal>(child, gain)
                                     : IsGoalReached<Goal>(child, gain) && balance + gain - CounterThreat(child) >= threshold;
            if (reached) return true;
        }
        if (depth <= 1) continue;
        const bool deeper = (Goal == TGoal::CaptureGain && gain > 1)
                                ? Search<TGoal::KeepGain>(child, (u8)(depth - 1), threshold, balance + gain)
                                : Search<Goal>(child, (u8)(depth - 1), threshold, balance + gain);
        if (deeper) return true;
    }
    return false;
}

template <TGoal Goal>
bool BlackNode(TChessboard& board, u8 depth, int threshold, int balance)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListBlackMoves(board, moves);
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        // A stop or skip lands within 100 ms: the search ends with no gain claimed.
        if (depth >= 3 && ShouldLeaveProbe(board)) return false;
        // An en passant capture takes the pawn beside the empty target square.
        const u8 taken = FigureTakenBy(board, moves[i]);
        int loss = FigureValue(taken);
        if (taken == WPAWN && SquareRank(moves[i].To) == 6) loss = RuleOf(Goal).SeventhRankPawn;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        ++legal;
        if (moves[i].PromotionType()) loss += FigureValue(moves[i].PromotionType()) - 1;
        if (!Search<Goal>(child, (u8)(depth - 1), threshold, balance - loss)) return false;
    }
    return legal > 0 || board.BlackKingChecker >= 0;
}

template <TGoal Goal>
bool Search(TChessboard& board, u8 depth, int threshold, int balance)
{
    // The depth's parity must name the side to move; and on a board without plies a move would
    // count them below zero (its child slot would lie outside the ply stack).
    if (!board.PlyStack || depth == 0 || board.PliesLeft == 0) return false;
    if (((depth & 1) != 0) != board.IsWhiteToMove()) return false;
    return (depth & 1) ? WhiteNode<Goal>(board, depth, threshold, balance) : BlackNode<Goal>(board, depth, threshold, balance);
}

int MostValuableUnprotectedNeighbour(const TChessboard& board)
{
    // Without a white figure next to the king there is nothing to take, and the lifted copy is not made.
    if ((StepTargets.King[board.BlackKingSquare()] & WhiteFigureSquares(board.Fields)) == 0) return 0;
    TChessboard lifted = board;
    lifted.Fields[board.BlackKingSquare()] = EMPTY;
    int best = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const u8 code = lifted.Fields[MakeSquare(f, r)];
            if (IsWhiteFigure(code) && FigureValue(code) > best && !IsFieldAttackedByWhite(lifted, f, r)) best = FigureValue(code);
        }
    return best;
}

bool CanBlackFigureTake(const TChessboard& board, int sq)
{
    u8 attacker = 0;
    return board.FindBlackAttackerOfFieldExceptKing(SquareFile(sq), SquareRank(sq), &attacker);
}

} // namespace

bool CanWinMaterialWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance)
{
    return Search<TGoal::LeafTest>(board, depth, threshold, balance);
}
bool CanWinMaterialLeavingBlackWithoutOfficers(TChessboard& board, u8 depth, i16 threshold, i16 balance)
{
    return Search<TGoal::NoBlackOfficers>(board, depth, threshold, balance);
}
bool CanWinMaterialByCaptureWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance)
{
    return Search<TGoal::CaptureGain>(board, depth, threshold, balance);
}
bool CanKeepMaterialGainWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance)
{
    return Search<TGoal::KeepGain>(board, depth, threshold, balance);
}

u8 GetValueBlackCanCapture(const TChessboard& board)
{
    if (board.IsWhiteToMove() || board.BlackKingChecker < 0) {
        int best = 0;
        // The white figures but king and pawns, in square order; a figure worth no more than the best found
        // cannot raise it, and its tests (which change nothing) are left out.
        const u64 figures = WhiteFigureSquares(board.Fields) & ~SquaresWithCode(board.Fields, WKING) & ~SquaresWithCode(board.Fields, WPAWN);
        for (u64 set = figures; set; set &= set - 1) {
            const int sq = std::countr_zero(set);
            const u8 code = board.Fields[sq];
            if (FigureValue(code) <= best) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            const bool kingTakes = KingDistance(board.BlackKingFile, board.BlackKingRank, f, r) <= 1 && !IsFieldAttackedByWhite(board, f, r);
            if (kingTakes || CanBlackFigureTake(board, sq)) best = std::max(best, FigureValue(code));
        }
        return (u8)best;
    }
    const int m = MostValuableUnprotectedNeighbour(board);
    if (board.BlackKingChecker == DoubleCheck) return (u8)m;
    const int checker = board.BlackKingChecker;
    const int value = FigureValue(board.Fields[checker]);
    if (value <= m) return (u8)m;
    const int f = SquareFile(checker), r = SquareRank(checker);
    if (KingDistance(board.BlackKingFile, board.BlackKingRank, f, r) > 1) return (u8)(CanBlackFigureTake(board, checker) ? value : m);
    return (u8)((!IsFieldAttackedByWhite(board, f, r) || CanBlackFigureTake(board, checker)) ? value : m);
}

u8 GetBestBlackPromotionGain(const TChessboard& board)
{
    int best = 0;
    for (int pawn = 8; pawn < 16; ++pawn) {
        if (board.Fields[pawn] != BPAWN) continue;
        const int f = SquareFile(pawn);
        int gain = 0;
        for (int side : {-1, 1}) {
            const int tf = f + side;
            if (tf < 0 || tf > 7 || !IsWhiteFigure(board.Fields[tf])) continue;
            const TPawnMoveGain e = EvaluateBlackPawnMoveGain(board, f, 1, tf, 0);
            if (e.Worthwhile) gain = std::max(gain, e.Gain + FigureValue(board.Fields[tf]));
        }
        if (board.Fields[f] == EMPTY && gain < 8) {
            const TPawnMoveGain e = EvaluateBlackPawnMoveGain(board, f, 1, f, 0);
            if (e.Worthwhile) gain = std::max(gain, (int)e.Gain);
        }
        best = std::max(best, gain);
    }
    return (u8)std::min(best, 255);
}
