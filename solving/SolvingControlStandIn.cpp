// Stand-ins for the solving commands until the window solves: no solve thread is ever started.
#include "solving/SolvingControl.h"

// Starts nothing yet: problems are solved from the command line (kvbench).
void StartSolving(bool) {}
// Stops nothing yet: no solve can run.
void StopSolving() {}
// Pauses nothing yet: no solve can run.
void PauseSolving(bool) {}
// Resumes nothing yet: no solve can run.
void ResumeSolving() {}
// Skips nothing yet: no solve can run.
void SkipCurrentMoveAnalysis(uint16_t, uint16_t, uint8_t) {}
// Stops nothing yet: no solve can run.
void StopAllSolvers() {}
// Follows no open problem yet: there are no temporary registers to resize when the quota changes.
void RecomputeOpenProblemRegisterCapacities() {}
