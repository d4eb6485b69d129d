// Short mate probes the defender reply filters run on their kept replies.
#pragma once
#include "core/Chessboard.h"

// (board after a black reply) A mate probe within the ply budget the line allows: 0 nothing found,
// else a search result to hand on (never a guess: a stopped probe answers 0).
i8 FindMateWithinPlyBudget(TChessboard& board);
// The white search node at growing even depths from first to cap; its first non-zero result, else 0.
i8 FindMateByIterativeDeepening(TChessboard& board, int firstDepth, int depthCap, int mode);
