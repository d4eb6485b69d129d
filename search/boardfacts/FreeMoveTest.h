// The quick pin test of the check-giving and promotion predicates: may the figure on `from` move to
// `to` as far as a pin to its own king goes. A figure off its king's lines, or on the board's outer
// ring without sharing an edge line with its king, cannot be pinned (nothing stands beyond it); a
// move along the line through the king keeps any pin; only the rest asks the pin test proper. It is
// the core's own test for a move breaking a pin, seen from the other side.
#pragma once
#include "core/AttacksInternal.h"
#include "core/Chessboard.h"

template <bool White>
bool PassesFreeMoveTest(const TChessboard& b, int from, int to)
{
    if constexpr (!White) {
        // Black's king on the outer ring or not is read from its edge distance in the position flags, which
        // the move maker keeps with every king move; the square tests come after it.
        const int kf = b.BlackKingFile, kr = b.BlackKingRank;
        if (kf < 0) return true;
        const int ff = SquareFile(from), fr = SquareRank(from);
        if ((ff == kf && fr == kr) || !AreOnOneLine(ff, fr, kf, kr)) return true;
        if (IsEdgeSquare(ff, fr)) {
            if (b.BlackKingEdgeDistance() != 0) return true;
            const bool sharesEdgeFile = ff == kf && (ff == 0 || ff == 7);
            const bool sharesEdgeRank = fr == kr && (fr == 0 || fr == 7);
            if (!sharesEdgeFile && !sharesEdgeRank) return true;
        }
        const int tf = SquareFile(to), tr = SquareRank(to);
        if ((ff - tf) * (fr - kr) == (fr - tr) * (ff - kf)) return true;
        return !b.IsPinnedToBlackKing(ff, fr);
    }
    return !AttackScan::MoveBreaksPin<White>(b, from, to);
}
