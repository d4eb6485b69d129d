// The test that sets a White move aside under the special heuristics, after the move is made and
// found legal and before the defender node is asked about it.
#pragma once
#include "core/Chessboard.h"

// (board before the move, child after it): true when the move passes. A move set aside counts as
// doubtful for its node; *reasonBit then receives the SH_ bit that decided (for the moves log).
// The test may drop SH_SWEEPINGWHITEROOK from the child or mark it.
bool PassesMoveLevelHeuristicTests(const TChessboard& board, TChessboard& child, u32* reasonBit);
