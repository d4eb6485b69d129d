// The verdict of the position test of the special heuristics (search/heuristictests/SpecialHeuristicTest.h).
#pragma once
#include "core/Types.h"

// The verdict of the test, one byte read two ways: callers that read it signed prune on a value above 0
// (1 and 2 prune; 255, read as -1, keeps), the others reject on any non-zero value.
using TSpecialHeuristicsVerdict = i8;
enum : i8 {
    SHV_KEEP = 0,               // no active heuristic and no material test forbids the position
    SHV_PRUNE = 1,              // an active heuristic is broken, or a built-in test shows White cannot mate in time
    SHV_PRUNE_MATERIAL = 2,     // White's material cannot force mate in time
    SHV_KEEP_UNDECIDED = -1,    // 255: kept, but a short search of the SH_DONTLETFIGUREUNBLOCK test could not tell
};
