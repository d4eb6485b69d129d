// The cut tests of a White first move in the pass with special heuristics: do the active heuristics
// forbid the move before Black's replies are searched?
#pragma once
#include "core/Chessboard.h"

// Heuristics with a first-move cut test.
constexpr u32 FirstMoveCutMask = 0x20808A6u;

// (child after White's first move; its Parent is the board before it): true when the move is cut. Runs
// only in pass 1 with one of the FirstMoveCutMask heuristics in the parent's Heur. The tests may drop
// SH_SWEEPINGWHITEROOK from the child or mark a figure loss on it. *reasonBit (when given) receives the
// SH_ bit of the rule that cut.
bool IsFirstMoveCut(TChessboard& child, u32* reasonBit);

// A black figure other than the king on the rank of `square`, met first walking from it toward the
// black king's file (and on past it), that a pin to its king bars from stepping to `square`. Its square,
// or -1.
int FindPinnedBlackFigureOnLastMoveRank(const TChessboard& board, int square);
