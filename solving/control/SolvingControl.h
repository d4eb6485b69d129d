// Solving control: the user's commands that start, pause, resume, skip and stop solves, and the registry of
// running solves that every window command consults before it touches a problem.
//
// The commands run on the GUI thread; the registry is also read and changed by the solve threads. Requests
// reach the engine only through the problem's TSolveState, which every search node polls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>

#include "platform/Sync.h"
#include "registers/temporary/RegisterLocks.h"

// An ordered set of problem ids with its own reader-writer lock: look-ups take it shared, changes exclusive.
class TProblemNumberSet {
public:
    bool Contains(int problemId) const;
    bool IsEmpty() const;
    void Insert(int problemId);
    void Erase(int problemId);
    std::set<int> Snapshot() const;

private:
    mutable TRecursiveRWSpinLock Lock;
    std::set<int> Ids;
};

// Ids of the problems whose solve or analysis thread runs, and of those with a stop requested that has not
// ended yet (an id enters the second only while it is in the first).
extern TProblemNumberSet ProblemsBeingSolved;
extern TProblemNumberSet ProblemsWithStopPending;
// 1 after the current problem was marked as being solved, 0 after it was unmarked; the menus read it.
extern std::atomic<uint8_t> CurrentProblemBeingSolvedFlag;

// Threads of the kinds the message loop waits for before it polls the open file for changes.
extern std::atomic<bool> SolveRunning;
extern std::atomic<int> WhiteMoveAnalysesRunning;
extern std::atomic<int> BlackDefenceAnalysesRunning;
extern std::atomic<int> MovePresentationsRunning;

// The window installs this to refresh its menus after the registry changed (called on the changing thread).
using TSolvingRegistryChangedHook = void (*)();
void SetSolvingRegistryChangedHook(TSolvingRegistryChangedHook hook);

// With bOn the id enters ProblemsBeingSolved and the flag is set; without it the id leaves both sets and the
// flag is cleared. Then the menus are refreshed.
void MarkProblemSolving(bool bOn, int problemId);
bool IsAnyProblemBeingSolved();
// True when no problem is in ProblemsBeingSolved; takes only the set's own shared lock.
bool IsProblemsBeingSolvedEmpty();
// The window tells which problem is current: false when none is; otherwise its id.
using TCurrentProblemIdQuery = bool (*)(int& problemId);
void SetCurrentProblemIdQuery(TCurrentProblemIdQuery query);
// False when no problem is current (or the window has not said); else whether it is being solved.
bool IsCurrentProblemBeingSolved();
// Whether the id is being solved; when it is and bRequest is set, the id also enters ProblemsWithStopPending.
bool RequestStopForProblem(int problemId, bool bRequest);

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
