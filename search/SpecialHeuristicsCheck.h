// The test whether a node satisfies the active special heuristics.
#pragma once
#include "core/Chessboard.h"

// 0 when the position satisfies the active special heuristics, non-zero when they reject it.
template <bool Verbose>
u8 CheckSpecialHeuristics(TChessboard& board, int unused);
