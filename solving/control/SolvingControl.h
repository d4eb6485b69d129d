// Solving control: the user's commands that start, pause, resume, skip and stop solves. The registry of running
// solves that every window command consults before it touches a problem is solving/state/SolvingRegistry.h.
//
// The commands run on the GUI thread; the registry is also read and changed by the solve threads. Requests
// reach the engine only through the problem's TSolveState, which every search node polls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "solving/state/SolvingRegistry.h"

// 1 while a start of a solve empties the problem's temporary register (the option to clear it on every start);
// nothing reads it yet.
extern std::atomic<uint8_t> TemporaryRegisterClearing;

// --- commands of the main window ---
// True when a solve or analysis thread was started (a solve thread's request for the next start of the
// main-variant play is only noted, and counts as none).
bool StartSolving(bool bAllSolutions);
void StopSolving();
void PauseSolving(bool bOnlyWatchedThread);
void ResumeSolving();
// skipDepth 599: the first-move level; targetThread 65535: every thread; skipMode 0 next move, 1 swap with the
// next, 2 to the end.
void SkipCurrentMoveAnalysis(uint16_t skipDepth, uint16_t targetThread, uint8_t skipMode);
// Stops every solve and waits for its thread; used before file operations and when the window closes.
void StopAllSolvers();
// The same with the wait bounded (kInfiniteWait: no bound); false when a thread still runs after timeoutMs.
// Such a thread keeps its entry and still uses its problem: nothing it works on may be freed.
bool StopAllSolvers(uint32_t timeoutMs);
// The threads this control started that have not ended yet.
size_t CountLiveSolveThreads();
// While set, every start of a solve, analysis or computer move is refused (the window is closing).
void RefuseNewSolves(bool bRefuse);
bool AreNewSolvesRefused();
// The temporary registers of the open problems take the new quota.
void RecomputeOpenProblemRegisterCapacities();
