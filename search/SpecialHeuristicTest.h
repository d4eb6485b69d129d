// The position test of the active special heuristics, as the candidate evaluator asks it after a
// Black reply.
#pragma once
#include "core/Chessboard.h"

// Positive when the position breaks the special heuristics of its Heur word; 0 when they hold or
// do not apply.
i8 CheckSpecialHeuristics(TChessboard& board, u8 mode);
