// After a solve: the result of the start position goes into the problem's solved-problem register and its
// ".cpdb" file, so that a later run (or the corner of the Start button) can show it without searching.
#pragma once
#include <vector>

#include "core/Types.h"

class TProblemContext;

// Records the run's keys: one-solution runs the single key (or none), all-solutions runs the key list. A run
// stopped by the user is recorded only when several threads found keys in one-solution mode (the key is then
// proved). Positions of 12 plies or fewer are not recorded. True when the file was rewritten.
bool StoreSolveResult(TProblemContext& problem, const std::vector<TMove>& keys, u8 keysFlag, u64 elapsedMs, bool bStopped);
