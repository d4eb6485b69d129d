// The FindForcedMate step instances of threat levels 2 and 3: every row of the grid at those levels.
#include "search/forcedmate/FindForcedMateStepBody.h"

#define KV_FFM_BUILD_STEP(t, g, log, reg, cap, q) template bool FindForcedMateThreadLevel<t, g, log, reg, cap, q>(TChessboard&, u16);
KV_FFM_GRID_ROWS_OF_LEVEL(KV_FFM_BUILD_STEP, 2)
KV_FFM_GRID_ROWS_OF_LEVEL(KV_FFM_BUILD_STEP, 3)
