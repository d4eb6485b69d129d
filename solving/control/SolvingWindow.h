// What the solving control needs of the main window. The window installs these at start; while one is null
// the control does without it (no repaint, no clock, no message), so the control also runs with no window.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Chessboard.h"

class TProblemContext;

enum class TSolveReportKind : u8 { Solve, BestDefence, Continuation };

// The icon of a message box.
enum class TMessageBoxKind : u8 { Information, Warning, Error };

// How a solve thread ended, handed to the window (which shows it on its own thread).
struct TSolveReport {
    TProblemContext* Problem = nullptr;
    int32_t ProblemId = 0;
    // The solving control's generation when the thread started: a report of an older one names a problem
    // that may have been freed (StopAllSolvers before a file operation) and touches no board.
    u32 Generation = 0;
    // The key moves; of an analysis the moves it found (Black's: the one played first, then the refutations it
    // lists; White's: the continuations, quickest first).
    std::vector<TMove> KeyMoves;
    u64 ElapsedMs = 0;
    bool bStopped = false;
    bool bAllSolutions = false;
    bool bError = false;
    std::wstring ErrorText;
    // The key moves with marks and the time, as the status line and the program log show them.
    std::wstring ResultText;
    // The keys were read from the stored-result file instead of being searched.
    bool bFromStoredResult = false;
    // The solving-time budget ended the run.
    bool bTimeBudgetHit = false;
    // A later position of the game was solved (not the start position): its placement and plies left.
    std::string LaterPlacement;
    u16 LaterPlies = 0;
    // What the thread did: a solve, or one of the analyses of a later position (which show their own result
    // and only hand over the text shown, for the program log, and the completion of a problem left meanwhile).
    TSolveReportKind Kind = TSolveReportKind::Solve;
    // An analysis of a problem that is no longer current found KeyMoves: the window logs them and shows the
    // completion box (ResultText holds the moves).
    bool bCompletionOfLeftProblem = false;
};

struct TSolvingWindowHooks {
    // The problem shown in the window; null when none.
    TProblemContext* (*GetCurrentProblem)() = nullptr;
    // Whether the window shows the current problem's start position.
    bool (*IsShowingStartBoard)() = nullptr;
    // GUI thread: leaves the position set-up mode when the window is in it; false when the position is refused
    // (the window has shown why).
    bool (*LeavePositionSetupMode)() = nullptr;
    // The board the window shows for the current problem (a later position of its game, or the start board).
    TChessboard* (*GetDisplayedBoard)() = nullptr;
    // Any thread: the window repaints / refreshes its menus on its own thread.
    void (*Repaint)() = nullptr;
    void (*RefreshMenus)() = nullptr;
    // GUI thread: dispatches pending messages; false once the program is quitting.
    bool (*PumpMessages)() = nullptr;
    // Any thread: the busy indicator (1 start, 0 end, -1 paused, 2 resumed) and the problem's clock timer.
    void (*SetBusyIndicator)(int8_t mode) = nullptr;
    void (*SetClockTimer)(int32_t problemId, bool bOn) = nullptr;
    // GUI thread: an information box.
    void (*ShowInformation)(const std::wstring& text) = nullptr;
    // Solve thread, at its end: the window takes the report over and shows it on its own thread.
    void (*ReportSolveFinished)(const TSolveReport& report) = nullptr;
    // Calls the function for every problem of the open file.
    void (*ForEachOpenProblem)(void (*visit)(TProblemContext& problem)) = nullptr;
    // Solve thread: the engine proposes another thread count; true accepts.
    bool (*AskThreadCount)(TProblemContext& problem, int threads) = nullptr;
    // Any thread: answers No to every question a solve thread has open (a stop must not wait for the user).
    void (*CancelSolveQuestions)() = nullptr;
    // Solve thread: a yes/no question (caption "Question"); true is yes. A stop answers it with No.
    bool (*AskYesNo)(const std::wstring& question) = nullptr;
    // GUI thread, at a start: the pointer rests in the corner of the Start button (show the stored result).
    bool (*IsCornerSwitchOn)() = nullptr;
    // Any thread: 0 not mated, 1 mated; with classify and Black mated 2 model mate, 3 ideal mate.
    u8 (*GetMateKind)(const TChessboard& board, bool classify) = nullptr;
    // Any thread: whether the regression test drives the solves (no one watches: short presentations).
    bool (*IsBatchMode)() = nullptr;
    // Any thread: the task runs later on the GUI thread; false when it could not be posted.
    bool (*PostToGuiThread)(std::function<void()> task) = nullptr;
    // Any thread: a message box owned by the main window, shown on the GUI thread; returns at once.
    void (*PostMessageBox)(const std::wstring& text, const std::wstring& caption, TMessageBoxKind kind) = nullptr;
    // Solve thread: the heuristics dialog on the board (1 OK: the choice is on the board; else the solve
    // stops). A stop closes it as it answers the other questions.
    int (*AskHeuristics)(TChessboard& board, u8 count, const TMove* moves) = nullptr;
    // Any thread but the GUI thread; see PresentMoveOnDisplayedBoard. Returns once the move is shown, true when
    // it was played.
    bool (*PresentMove)(const TProblemContext* problem, int32_t problemId, u32 generation, const TChessboard* board,
                        TMove move, u32 delayMs) = nullptr;
};

void InstallSolvingWindowHooks(const TSolvingWindowHooks& hooks);
const TSolvingWindowHooks& GetSolvingWindowHooks();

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
u32 GetSolveGeneration();

// The main-variant play: 0 off, 1 on, 2 paused. In it every finished solve or analysis of the current problem
// plays its move and starts the next one (StartSolving with false), until the game has no plies left.
// A solve or analysis thread that calls StartSolving (false) to go on with the play hands the start over: the
// GUI thread makes it once the calling thread has ended, when the play is still on and the problem current.
extern std::atomic<uint8_t> MainVariantRunState;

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
