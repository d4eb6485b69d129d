#include "search/boardfacts/KingWalkServices.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

u8 IsPromotionFieldGuardedOnce(const TChessboard& board, int field)
{
    if (field < 56 || field > 63 || board.Fields[field] != EMPTY || board.Fields[field - 8] != WPAWN) return 0;
    const int f = SquareFile(field);
    TChessboard b = board;
    b.Fields[field - 8] = EMPTY;
    --b.WhitePawns;
    // White already covers the square with a figure of its own: not the single guard the walk looks for.
    u8 taker = 0;
    if (b.FindWhiteAttackerOfFieldExceptKing(f, 7, &taker)) return 0;
    b.WhitePawns = board.WhitePawns;
    u8 list[64];
    return ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, 7, list) == 1 ? 1 : 0;
}
