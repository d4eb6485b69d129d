// Neutral stand-ins for the solving control that the window's start-up, message loop and shut-down consult.
// No solve, analysis or presentation can run yet, so every count is 0 and stopping has nothing to stop.
#pragma once
#include <atomic>

extern std::atomic<bool> SolveRunning;
extern std::atomic<int> WhiteMoveAnalysesRunning;
extern std::atomic<int> BlackDefenceAnalysesRunning;
extern std::atomic<int> MovePresentationsRunning;

// Stops nothing yet: no solve can run.
void StopAllSolvers();
// True: no problem can be in the registry of running solves yet.
bool IsProblemsBeingSolvedEmpty();
// Follows no open problem yet: there are no temporary registers to resize when the quota changes.
void RecomputeOpenProblemRegisterCapacities();
// False: no solve can run yet, so the current problem is never being solved.
bool IsCurrentProblemBeingSolved();
