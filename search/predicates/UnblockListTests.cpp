/*
 * Walks the unblock list of the ply stack's search state and answers true at the first listed
 * figure that is a knight's jump from the square, or adjacent to it along a line it can slide on.
 * Without a ply stack it answers false.
 */
#include "search/predicates/UnblockListTests.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"

bool IsFieldNextToListedFigure(const TChessboard& b, int square)
{
    if (!b.PlyStack) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    for (int i = 0; i < d.UnblockCount && i < 23; ++i) {
        const int listed = d.UnblockCurrentFields[i];
        if (listed > 63 || listed == square) continue;
        const u8 type = FigureType(b.Fields[listed]);
        const int df = AbsInt(SquareFile(listed) - SquareFile(square)), dr = AbsInt(SquareRank(listed) - SquareRank(square));
        if (type == FT_KNIGHT && df * dr == 2) return true;
        if (df > 1 || dr > 1) continue;
        const bool diagonal = df == 1 && dr == 1;
        if (diagonal ? (type & FT_BISHOP) && type != FT_KNIGHT : (type & FT_ROOK) && type != FT_KNIGHT) return true;
    }
    return false;
}
