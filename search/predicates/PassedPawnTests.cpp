/*
 * Decides whether a white pawn is passed by scanning the ranks ahead on its own and the
 * neighbouring files; a white pawn in front of it also makes the answer false.
 */
#include "search/predicates/PassedPawnTests.h"

#include <initializer_list>

bool IsWhitePawnPassedWithFieldCleared(const TChessboard& board, int pawnField, int clearedField)
{
    const int f = SquareFile(pawnField), r = SquareRank(pawnField);
    // From the seventh rank (6) just the promotion rank lies ahead, where no pawn can stand.
    if (r >= 6) return true;
    // Only the squares are read: the cleared figure is simply skipped.
    auto at = [&](int file, int rank) {
        const int sq = MakeSquare(file, rank);
        return sq == clearedField ? (u8)EMPTY : board.Fields[sq];
    };
    for (int y = r + 1; y <= 6; ++y) {
        const u8 front = at(f, y);
        if (front == WPAWN || front == BPAWN) return false;
        for (int df : {-1, 1})
            if (IsOnBoard(f + df, y) && at(f + df, y) == BPAWN) return false;
    }
    return true;
}
