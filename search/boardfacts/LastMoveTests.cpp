// The moved figure's fate after the last move.
#include "search/boardfacts/LastMoveTests.h"

#include "core/AttacksGeometry.h"
#include "search/boardfacts/Attackers.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"

namespace {

bool WasCapture(const TChessboard& board)
{
    // The position before the move tells whether the target was occupied. Without a parent the
    // move counts as no capture, and so does an en passant capture, whose target square was empty.
    return board.Parent && board.Parent->Fields[board.LastMove.To] != EMPTY;
}

int CountUnmarked(const u8* list, int count)
{
    int n = 0;
    // Entries of 64 and above carry a mark and are not counted as free to take.
    for (int i = 0; i < count; ++i) n += list[i] < 64;
    return n;
}

bool IsWhiteMovedFigureHanging(const TChessboard& board, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    if (board.Fields[t] == WKING || WasCapture(board) || IsFieldAttackedByWhite(board, f, r)) return false;
    return board.IsFieldAttackedByBlack(f, r);
}

bool IsBlackMovedFigureHanging(const TChessboard& board, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    if (board.Fields[t] == BKING || WasCapture(board)) return false;
    // A double check can be answered by king moves alone, and the king may not take a protected
    // figure, so Black's cover of the square decides.
    if (board.WhiteKingChecker == DoubleCheck) return !board.IsFieldAttackedByBlack(f, r);
    u8 defender;
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != t) {
        // A discovered check: White must deal with the checker first.
        const int c = board.WhiteKingChecker;
        u8 list[16];
        const u8 n = ListWhiteFiguresAttackingFieldExceptKing(board, SquareFile(c), SquareRank(c), list);
        if (n == 0) return false;
        // With one white taker any black defender, the king included, can retake. With two or more
        // the black king could not retake on a square White still covers, so it is left out.
        return n == 1 ? !FindBlackAttackerOfField(board, SquareFile(c), SquareRank(c), &defender)
                      : !board.FindBlackAttackerOfFieldExceptKing(SquareFile(c), SquareRank(c), &defender);
    }
    u8 attackers[16];
    const u8 n = ListWhiteFiguresAttackingFieldWithXRay(board, f, r, attackers);
    const int plain = CountUnmarked(attackers, n);
    if (plain == 0) return false;
    // When the white king is the sole free attacker, one black defender is enough to forbid the
    // capture.
    if (plain == 1 && board.Fields[attackers[0] & 63] == WKING)
        return !FindBlackAttackerOfFieldMarkPinned(board, f, r, &defender);
    u8 defenders[16];
    const u8 m = ListBlackFiguresAttackingFieldMarkPinned(board, f, r, defenders);
    const int free = CountUnmarked(defenders, m);
    if (free == 0) return true;
    if (free == 1) {
        for (int i = 0; i < m; ++i)
            if (defenders[i] < 64) return board.Fields[defenders[i]] == BKING;
    }
    return false;
}

} // namespace

bool IsLastMovedFigureHanging(const TChessboard& board)
{
    const int t = board.LastMove.To;
    // Equal from and to squares, or a target beyond 63, mean there is no move to judge.
    if (t > 63 || board.LastMove.From == board.LastMove.To) return false;
    // The side to move is the opponent of the side that just moved, so White to move means a black
    // figure is examined.
    return board.IsWhiteToMove() ? IsBlackMovedFigureHanging(board, t) : IsWhiteMovedFigureHanging(board, t);
}

bool IsBlackQueenOnLastMoveDiagonal(const TChessboard& board)
{
    if (board.BlackQueens != 1) return false;
    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (board.Fields[sq] == BQUEEN) queen = sq;
    // Reached when the queen counter says one but the board holds none.
    if (queen < 0) return false;
    const int from = board.LastMove.From & 63;
    const int df = AbsInt(SquareFile(queen) - SquareFile(from)), dr = AbsInt(SquareRank(queen) - SquareRank(from));
    // Equal file and rank distances put both squares on one diagonal; figures standing between
    // them are not looked at.
    if (df != dr) return false;
    return CanWhiteSafelyMoveToField(board, SquareFile(queen), SquareRank(queen));
}
