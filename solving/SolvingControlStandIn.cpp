/*
 * Defines the run flag and the counters at their idle values, with control functions that do
 * nothing or return constants.
 */
#include "solving/SolvingControlStandIn.h"

std::atomic<bool> SolveRunning{false};
std::atomic<int> WhiteMoveAnalysesRunning{0};
std::atomic<int> BlackDefenceAnalysesRunning{0};
std::atomic<int> MovePresentationsRunning{0};

void StopAllSolvers() {}
bool IsProblemsBeingSolvedEmpty() { return true; }
void RecomputeOpenProblemRegisterCapacities() {}
bool IsCurrentProblemBeingSolved() { return false; }
