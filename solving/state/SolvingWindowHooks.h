// What the solving layer needs of the main window: the table of window hooks, and the report of a finished
// solve that the window takes over. The window installs the table at start through the solving control
// (InstallSolvingWindowHooks, solving/control/SolvingWindow.h); while an entry is null the solving layer does
// without it (no repaint, no clock, no message), so that it also runs with no window.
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
    // The moves found in plain notation, joined by ", " (the completion box of a problem the user has left).
    std::wstring PlainMovesText;
    // A solve that found nothing ran with the relaxation of its heuristics switched off, or without its pass
    // without heuristics, at the user's request (the notes of the "not found" message).
    bool bRelaxationOff = false;
    bool bPass2Skipped = false;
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
    // The thread has written the program log's line of its end itself ("Engine stopped: ..." or "Engine has
    // completed: ..."); the window writes none then.
    bool bLogLineWritten = false;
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
    // Any thread: the window repaints the area (client coordinates, right and bottom excluded) on its own
    // thread, its background erased first when bErase is set.
    void (*InvalidateArea)(int left, int top, int right, int bottom, bool bErase) = nullptr;
    // GUI thread: paints the progress panel at once, so that its status text shows before a long step that the
    // GUI thread takes before it answers its messages again.
    void (*PaintProgressPanelNow)() = nullptr;
    // GUI thread: dispatches pending messages; false once the program is quitting.
    bool (*PumpMessages)() = nullptr;
    // Any thread: the busy indicator (1 start, 0 end, -1 paused, 2 resumed) and the problem's clock timer.
    void (*SetBusyIndicator)(int8_t mode) = nullptr;
    // Any thread: the count of running solvers that the busy indicator keeps.
    int (*GetBusyIndicatorCount)() = nullptr;
    void (*SetClockTimer)(int32_t problemId, bool bOn) = nullptr;
    // GUI thread: an information box.
    void (*ShowInformation)(const std::wstring& text) = nullptr;
    // Solve thread, at its end: the window takes the report over and shows it on its own thread.
    void (*ReportSolveFinished)(const TSolveReport& report) = nullptr;
    // GUI thread: the moves taken back from the problem's game are forgotten (its redo list is emptied).
    void (*ForgetRedoMoves)(int32_t problemId) = nullptr;
    // GUI thread: the problem's start board becomes its displayed board, and the window's when the problem is
    // the current one. Without the entry only the problem's displayed board changes.
    void (*ShowStartBoard)(TProblemContext& problem) = nullptr;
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

// The table the window installed; every entry null before. Only InstallSolvingWindowHooks writes it.
extern TSolvingWindowHooks InstalledSolvingWindowHooks;
const TSolvingWindowHooks& GetSolvingWindowHooks();

// The solving control's generation: StopAllSolvers counts it up, and a report of an older generation names a
// problem that may have been freed. Only the solving control changes it.
extern std::atomic<u32> SolveGeneration;
u32 GetSolveGeneration();
