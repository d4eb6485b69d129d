// What the solving control offers the main window beside its commands (solving/control/SolvingControl.h): the
// installation of the window's hooks (solving/state/SolvingWindowHooks.h), the state of the solve threads, the
// main-variant play, and the services the analysis threads use to reach the window.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/state/SolvingWindowHooks.h"

class TProblemContext;

void InstallSolvingWindowHooks(const TSolvingWindowHooks& hooks);

// Whether a solve thread of the problem still runs (also after its registry entry was removed).
bool IsSolveThreadAlive(int32_t problemId);
// GUI thread: whether the work on the problem has settled, the move of its last analysis on the board: no
// solve, analysis or presentation counts itself, no problem is registered as being solved, and the problem's
// thread has ended. The counts and the registry alone do not say it: an analysis leaves both before its report
// presents its move (so that the next analysis is accepted meanwhile), and only the end of the thread that
// presents it says that the move is shown.
bool IsSolvingSettled(int32_t problemId);
// Waits until every solve thread has ended, pumping the window's messages meanwhile.
void JoinAllSolveThreads();
// The same with the wait bounded; false when a thread still runs after timeoutMs.
bool JoinAllSolveThreads(uint32_t timeoutMs);

// The main-variant play: 0 off, 1 on, 2 paused. In it every finished solve or analysis of the current problem
// plays its move and starts the next one (StartSolving with false), until the game has no plies left.
// A solve or analysis thread that calls StartSolving (false) to go on with the play hands the start over: the
// GUI thread makes it once the calling thread has ended, when the play is still on and the problem current.
extern std::atomic<uint8_t> MainVariantRunState;

// The presentation of a stored variant on the board (the window's animation thread plays it): 0 none, 1
// running, 2 paused; any thread reads it. The solving commands pause, resume and stop it as they do a solve:
// PauseSolving sets 2, ResumeSolving and StartSolving set 1 again, and StopSolving sets the stop request
// (which the animation polls between its steps) and 1, so that a paused presentation wakes up and ends.
extern std::atomic<uint8_t> VariantAnimationState;
extern std::atomic<bool> StopVariantAnimation;

// --- what the analysis threads of a later position need of the window; any thread ---
// The analyses run on the threads StartSolving starts; none of these touches the window from the calling thread.

// Whether the problem is still the one the window shows.
bool IsProblemCurrent(int32_t problemId);
// A message box owned by the main window, shown on the GUI thread; the caller goes on at once. The caption is
// "Information", "Warning" or "Error" in the current language by the kind.
void PostMessageBoxToWindow(const std::wstring& text, TMessageBoxKind kind);
void PostMessageBoxToWindow(const std::wstring& text, const std::wstring& caption, TMessageBoxKind kind);
// The error of an analysis: a box "An error occurred" with the text while the problem is current, else the
// report of a failed thread of that problem.
void ReportSolveThreadError(const TProblemContext& problem, const std::wstring& text);
void ReportSolveThreadError(const TProblemContext& problem, const std::string& text);
// The end of an analysis whose problem is no longer current: the moves found from `board` (the analysed
// position; the first move already played on that problem's board by PresentMoveOnDisplayedBoard) are logged
// and shown in a completion box.
void ReportSolveThreadCompleted(const TProblemContext& problem, const std::vector<TMove>& moves, const TChessboard& board);
// Shows the move made from `board`, which must still be the problem's displayed board: when the problem is
// current its move is presented on the window's board with `delayMs` before and after it (100 ms in the
// regression test), else it is played at once on the problem's own displayed board. Either way the move is
// made on a copy in the board's child slot, which becomes the displayed board, and the redo list follows.
// Counted in MovePresentationsRunning while it runs. False when the move was not played (the board changed,
// the problem went away, the program is closing).
bool PresentMoveOnDisplayedBoard(TProblemContext& problem, const TChessboard& board, const TMove& move, u32 delayMs);
// The delay of a presentation: 800 ms, 100 ms while the regression test runs.
u32 PresentationDelayMs();
