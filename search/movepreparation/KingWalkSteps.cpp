/*
 * Tests the cheap king distance against the whole earlier walk first, and collects shared
 * neighbour squares only when that finds nothing.
 */
#include "search/movepreparation/KingWalkSteps.h"

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "search/movepreparation/FieldGeometry.h"

bool IsSquareNearEarlierPathSquare(const TChessboard& board, const u8* walk, int last, int square)
{
    if (last < 1 || square < 0 || square > 63) return false;
    for (int i = 0; i < last; ++i)
        if (walk[i] < 64 && KingDistance(walk[i], square) <= 1) return true;
    // Entry last - 1 is left out here, so with last = 1 this loop does not run and the one-step
    // test above decides alone.
    for (int i = 0; i + 1 < last; ++i) {
        if (walk[i] > 63 || KingDistance(walk[i], square) != 2) continue;
        TFieldList<23> common;
        CollectCommonNeighbourFields((i8)walk[i], (i8)square, common);
        for (int k = 0; k < common.Count; ++k) {
            const u8 c = common.Fields[k];
            if (!IsWhiteFigure(board.Fields[c]) && !board.IsFieldAttackedByBlack(SquareFile(c), SquareRank(c))) return true;
        }
    }
    return false;
}
