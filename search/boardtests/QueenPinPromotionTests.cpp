/*
 * Decides two questions about guarding and pins by walking lines and by trying a move out. The
 * first needs nothing but geometry and empty squares, while the second plays the move on the
 * caller's board, counts the legal guards again and restores the saved copy.
 */
#include "search/boardtests/QueenPinPromotionTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardfacts/Attackers.h"

namespace {

// On one file, rank or diagonal.
bool ShareLine(int a, int b)
{
    const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
    return a != b && (df == 0 || dr == 0 || df == dr || df == -dr);
}

// The two squares must share a line, otherwise the walk can miss b and leave the board; callers
// check ShareLine first.
bool IsOpenBetween(const TChessboard& board, int a, int b)
{
    const int df = Sign(SquareFile(b) - SquareFile(a)), dr = Sign(SquareRank(b) - SquareRank(a));
    for (int f = SquareFile(a) + df, r = SquareRank(a) + dr; f != SquareFile(b) || r != SquareRank(b); f += df, r += dr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

u8 CountWhiteGuards(const TChessboard& board, int square)
{
    u8 list[16];
    return ListWhiteFiguresAttackingFieldLegal(board, SquareFile(square), SquareRank(square), list);
}

} // namespace

bool CanPinnedFigureReachField(const TChessboard& board, int from, int to)
{
    if (from < 0 || from > 63 || to < 0 || to > 63 || !ShareLine(from, to)) return false;
    const int king = IsWhiteFigure(board.Fields[from]) ? board.WhiteKingSquare() : board.BlackKingSquare();
    if (!ShareLine(from, king) || !IsOpenBetween(board, from, king)) return false;
    return IsOpenBetween(board, from, to);
}

bool DoesWhiteMoveKeepPromotionGuard(TChessboard& board, int from, int to)
{
    for (int sq = 8; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        if (sq > 15) break;
        const int promotion = sq - 8;
        if (sq == to || board.Fields[promotion] != EMPTY) continue;
        u8 list[16];
        const u8 guards = ListWhiteFiguresAttackingFieldLegal(board, SquareFile(promotion), SquareRank(promotion), list);
        // The low six bits of a list entry are the square. For a black pawn on 11 the promotion
        // square is 3; if a rook on 0 is its only guard and moves to 56, the guard is lost and
        // only a check can save the result.
        if (guards != 1 || (list[0] & 63) != from) continue;
        // The undo restores the whole record, so the tracked squares keep their order too.
        const TChessboard saved = board;
        const u8 mover = board.Fields[from];
        RemoveFigure(board, from);
        if (board.Fields[to] != EMPTY) RemoveFigure(board, to);
        board.PutFigure(to, (TFigureCode)mover);
        const bool kept = CountWhiteGuards(board, promotion) > 0 ||
                          IsFieldAttackedByWhite(board, board.BlackKingFile, board.BlackKingRank);
        // Restored before the result is looked at, so the early return also leaves the board
        // unchanged.
        board = saved;
        if (!kept) return false;
    }
    return true;
}
