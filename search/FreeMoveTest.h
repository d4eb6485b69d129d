// The quick pin test of the check-giving and promotion predicates: may the figure on `from` move to
// `to` as far as a pin to its own king goes. A figure off its king's lines, or on the board's outer
// ring without sharing an edge line with its king, cannot be pinned (nothing stands beyond it); a
// move along the line through the king keeps any pin; only the rest asks the pin test proper.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"

template <bool White>
bool PassesFreeMoveTest(const TChessboard& b, int from, int to)
{
    const int kf = White ? b.WhiteKingFile : b.BlackKingFile, kr = White ? b.WhiteKingRank : b.BlackKingRank;
    const int f = SquareFile(from), r = SquareRank(from);
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return true;
    if (IsEdgeSquare(f, r)) {
        const bool sharesEdgeFile = f == kf && (f == 0 || f == 7);
        const bool sharesEdgeRank = r == kr && (r == 0 || r == 7);
        if (!sharesEdgeFile && !sharesEdgeRank) return true;
    }
    const int tf = SquareFile(to), tr = SquareRank(to);
    if ((tf - kf) * (r - kr) == (tr - kr) * (f - kf)) return true;
    return White ? !b.IsPinnedToWhiteKing(f, r) : !b.IsPinnedToBlackKing(f, r);
}
