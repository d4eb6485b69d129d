// One run of the engine on a problem's start position, on the calling (solve) thread.
#pragma once
#include <vector>

#include "core/Chessboard.h"

class TProblemContext;

struct TSolveResult {
    std::vector<TMove> KeyMoves;
    u8 Flag = 0;
};

// Asked on the solve thread when the engine proposes another thread count; true accepts it.
using TThreadCountQuestion = bool (*)(TProblemContext& problem, int threads);

// Requested solutions mode and threads go in through the problem (SolvingMode, Threads); the start board must
// be White to move with the problem's stipulation. Fills the elapsed milliseconds. Exceptions of the engine
// pass through (the solve thread reports them).
TSolveResult RunProblemSolve(TProblemContext& problem, u64& elapsedMs, TThreadCountQuestion askThreads);

// Sizes the problem's temporary register for its stipulation and the memory quota.
void PrepareTemporaryRegisterForRun(TProblemContext& problem);
