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
    return !AttackScan::MoveBreaksPin<White>(b, from, to);
}
