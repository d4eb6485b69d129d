#include "search/boardfacts/KingWalkServices.h"

#include "core/AttacksGeometry.h"

u8 IsPromotionFieldGuardedOnce(const TChessboard& board, int field)
{
    if (field < 56 || field > 63 || board.Fields[field] != EMPTY || board.Fields[field - 8] != WPAWN) return 0;
    TChessboard b = board;
    b.Fields[field - 8] = EMPTY;
    const int f = SquareFile(field);
    u8 pairs[32];
    // A black figure that can step onto the square blocks the pawn; what is left guards it from afar.
    if (b.ListBlackFiguresReachingField(f, 7, pairs) != 0) return 0;
    return b.ListBlackFiguresAttackingField(f, 7, pairs) == 1 ? 1 : 0;
}
