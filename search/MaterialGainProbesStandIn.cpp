#include "search/MaterialGainProbes.h"

// Stand-in: runs no probe.
i8 FindMateWithinPlyBudget(TChessboard&) { return 0; }
// Stand-in: runs no probe.
i8 FindMateByIterativeDeepening(TChessboard&, int, int, int) { return 0; }
