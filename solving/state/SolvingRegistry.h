// The registry of running solves: the problems whose solve or analysis thread runs, the stops asked of them,
// and the counts of the threads the message loop waits for. Every window command consults it before it touches
// a problem; the solving control (solving/control/SolvingControl.h), the analyses and the tools keep it.
//
// The window's commands read and change it on the GUI thread, the solve threads on theirs.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>

#include "platform/Sync.h"
#include "temporaryregister/RegisterLocks.h"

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

// Set while a thread shows a found move on the window's board: a solve's or an analysis's move presented while
// its problem is the one shown, or a move of a variant animation. The mouse presses on the board are ignored
// meanwhile, and a switch of the problem waits for it to clear. A presentation of a problem that is not shown
// plays its move at once on that problem's own board and sets nothing.
extern std::atomic<bool> MovePresentationActive;
// Keeps MovePresentationActive set for its lifetime. Two presentations may overlap (an animation and a solve's
// move, say): the flag is cleared only when the last of them ends, never by the first, which would let a press
// through while a move is still being shown.
class TShownMovePresentation {
public:
    TShownMovePresentation();
    ~TShownMovePresentation();
    TShownMovePresentation(const TShownMovePresentation&) = delete;
    TShownMovePresentation& operator=(const TShownMovePresentation&) = delete;
};

// The window installs this to refresh its menus after the registry changed (called on the changing thread).
using TSolvingRegistryChangedHook = void (*)();
void SetSolvingRegistryChangedHook(TSolvingRegistryChangedHook hook);

// With bOn the id enters ProblemsBeingSolved and the flag is set; without it the id leaves both sets and the
// flag is cleared. Then the menus are refreshed.
void MarkProblemSolving(bool bOn, int problemId);
// The stop command has seen the run end: the id leaves ProblemsBeingSolved and the flag is cleared, while the id
// stays in ProblemsWithStopPending until its thread ends (MarkProblemSolving false).
void UnmarkStoppedProblem(int problemId);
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
