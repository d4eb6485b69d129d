// Safe checks and the checking-move testers.
#include "search/probes/WhiteSafeChecks.h"

#include "problems/ProblemContext.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"

namespace {

constexpr int E1 = 4;

// A king step checks only by uncovering a slider behind the king; castling is not screened.
bool IsUsefulKingMove(const TChessboard& board, const TMove& m)
{
    if (board.Fields[m.From] != WKING) return true;
    const int df = std::abs(SquareFile(m.To) - SquareFile(m.From)), dr = std::abs(SquareRank(m.To) - SquareRank(m.From));
    if (std::max(df, dr) != 1) return true;
    int dx = 0, dy = 0;
    if (FindWhiteSliderBehindOnBlackKingLine(board, m.From, board.BlackKingSquare(), dx, dy) < 0) return false;
    return !IsMoveAlongDirection(m, dx, dy);
}

// The moved figure can be taken on its square: by the king when White leaves it unguarded there, or
// by another black figure.
bool CanBlackTakeMovedFigure(const TChessboard& child, int to)
{
    const int tf = SquareFile(to), tr = SquareRank(to);
    const bool nextToKing = std::max(std::abs(tf - child.BlackKingFile), std::abs(tr - child.BlackKingRank)) == 1;
    if (nextToKing && !IsFieldAttackedByWhite(child, tf, tr)) return true;
    u8 taker;
    return child.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker);
}

// `onlyFrom`: the square whose figure's checks alone are tried (-1 every figure's).
template <bool Repetitions>
u8 SearchSafeWhiteMove(TChessboard& board, int onlyFrom = -1)
{
    if (!board.PlyStack || board.PliesLeft == 0) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        if ((onlyFrom >= 0 && m.From != onlyFrom) || !IsUsefulKingMove(board, m)) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&m)) continue;
        // A check that returns to an earlier position of the line (the search root too) within the
        // stipulation is no safe check: this probe only rates the line, it refutes no first move.
        if (Repetitions && child.Problem && RepeatsEarlierPosition(child, child.Problem->StipulationPlies)) continue;
        if (!CanBlackTakeMovedFigure(child, m.To)) return 1;
    }
    return 0;
}

} // namespace

u8 HasWhiteSafeCheck(TChessboard& board, u8, u8)
{
    if (board.IsWhiteToMove()) return SearchSafeWhiteMove<true>(board);
    // Black in check cannot pass. Handing the copy on unchanged would ask the same question of the same board
    // again, without end (a hang): no safe check is claimed (only slower for a caller).
    TChessboard* child = MakeBlackPassChild(board);
    return child ? SearchWhiteMovesWithBlackPassing(*child, 255) : 0;
}

u8 SearchWhiteMovesWithBlackPassing(TChessboard& board, u8)
{
    if (board.IsWhiteToMove()) return SearchSafeWhiteMove<false>(board);
    TChessboard* child = MakeBlackPassChild(board);
    return child ? SearchSafeWhiteMove<false>(*child) : 0;
}

bool TestWhiteCheckingMove(TChessboard& board, int from, int to)
{
    return TestWhiteCheckingMoveWithPromotion(board, from, to, 0);
}

bool TestWhiteCheckingMoveByFileRank(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    return TestWhiteCheckingMoveWithPromotion(board, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank), 0);
}

bool TestWhiteCastlingCheck(TChessboard& board, int to)
{
    return TestWhiteCheckingMoveWithPromotion(board, E1, to, 0);
}

bool TestWhiteCheckingMoveAndRecord(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (!TestWhiteCheckingMoveWithPromotion(board, from, to, 0)) return false;
    if (board.PlyStack) board.PlyStack->SearchState.Data.FoundWhiteMove = TMove{(u8)from, (u8)to, 0, 0};
    return true;
}

namespace {

// Legal checks (a king step only when it uncovers a check) landing on squares Black does not attack
// with the moving figure lifted; of the figure on `onlyFrom` alone unless it is negative. Counts up
// to `limit`.
u8 CountSafeChecksLanding(TChessboard& board, int onlyFrom, int limit)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = KeepLegalWhiteMoves(board, moves, board.GenerateWhiteMovesWithCastling(moves));
    u8 count = 0;
    for (int i = 0; i < n && count < limit; ++i) {
        const TMove& m = moves[i];
        if ((onlyFrom >= 0 && m.From != onlyFrom) || !IsUsefulKingMove(board, m)) continue;
        if (!board.IsFieldAttackedByBlackWithoutFigure(SquareFile(m.To), SquareRank(m.To), m.From)) ++count;
    }
    return count;
}

} // namespace

u8 HasWhiteFigureSafeCheck(TChessboard& board, u8 square, u8)
{
    if (!board.IsWhiteToMove()) {
        TChessboard* child = MakeBlackPassChild(board);
        return child ? HasWhiteFigureSafeCheck(*child, square, 0) : 0;
    }
    if (square > 63 || !IsWhiteFigure(board.Fields[square])) return 0;
    return CountSafeChecksLanding(board, square, 1) ? 1 : 0;
}

bool SearchWhiteMovesWithBlackPassingLegal(TChessboard& board, u8, u8)
{
    if (!board.IsWhiteToMove()) {
        TChessboard* child = MakeBlackPassChild(board);
        return child && CountSafeChecksLanding(*child, -1, 1) != 0;
    }
    return CountSafeChecksLanding(board, -1, 1) != 0;
}

bool ProbeWhiteMovesWithShortSearch(TChessboard& board, u8, u8) { return HasWhiteSafeCheck(board) != 0; }

u8 CountSafeWhiteChecks(TChessboard& board, u8)
{
    if (!board.IsWhiteToMove()) {
        TChessboard* child = MakeBlackPassChild(board);
        return child ? CountSafeWhiteChecks(*child, 255) : 0;
    }
    return CountSafeChecksLanding(board, -1, 255);
}

// The checking-move generator gives the same moves as the safe-check count, so the score's starting
// value is that count.
u8 CountSafeWhiteMoves(TChessboard& board, u8 unused, u8) { return CountSafeWhiteChecks(board, unused); }

u8 CollectWhiteFiguresWithSafeCheck(TChessboard& board, TFieldList<23>& list)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        const bool officer = code == WBISHOP || code == WROOK || code == WQUEEN || code == WKNIGHT;
        if (officer && !list.Contains((u8)sq) && HasWhiteFigureSafeCheck(board, (u8)sq)) list.AddUnique((u8)sq);
    }
    return list.Count;
}

bool CanWhiteFigureGiveSafeCheck(TChessboard& board, int square)
{
    if ((unsigned)square >= 64) return false;
    if (!board.IsWhiteToMove()) {
        // Black in check cannot pass. Handing the copy on unchanged would ask this same question of the same
        // board again, without end (a hang): no safe check is claimed then.
        TChessboard* child = MakeBlackPassChild(board);
        return child && HasWhiteFigureSafeMoveAfterPass(*child, square);
    }
    return IsWhiteFigure(board.Fields[square]) && SearchSafeWhiteMove<true>(board, square);
}

bool HasWhiteFigureSafeMoveAfterPass(TChessboard& board, int square)
{
    if ((unsigned)square >= 64) return false;
    if (!board.IsWhiteToMove()) {
        TChessboard* child = MakeBlackPassChild(board);
        return child && HasWhiteFigureSafeMoveAfterPass(*child, square);
    }
    return IsWhiteFigure(board.Fields[square]) && SearchSafeWhiteMove<false>(board, square);
}

bool CanSomeWhiteQueenMoveSafely(TChessboard& board)
{
    if (board.WhiteQueens == 0) return false;
    const bool blackToMove = !board.IsWhiteToMove();
    if (blackToMove && board.BlackKingChecker == 64) return false;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != WQUEEN) continue;
        if (blackToMove && board.BlackKingChecker == sq) continue;
        if (HasWhiteFigureSafeMoveAfterPass(board, sq)) return true;
    }
    return false;
}
