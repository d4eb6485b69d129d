// What the solving control needs of the main window. The window installs these at start; while one is null
// the control does without it (no repaint, no clock, no message), so the control also runs with no window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Chessboard.h"

class TProblemContext;

// How a solve thread ended, handed to the window (which shows it on its own thread).
struct TSolveReport {
    TProblemContext* Problem = nullptr;
    int32_t ProblemId = 0;
    // The solving control's generation when the thread started: a report of an older one names a problem
    // that may have been freed (StopAllSolvers before a file operation) and touches no board.
    u32 Generation = 0;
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
};

void InstallSolvingWindowHooks(const TSolvingWindowHooks& hooks);
const TSolvingWindowHooks& GetSolvingWindowHooks();

// Whether a solve thread of the problem still runs (also after its registry entry was removed).
bool IsSolveThreadAlive(int32_t problemId);
// Waits until every solve thread has ended, pumping the window's messages meanwhile.
void JoinAllSolveThreads();
u32 GetSolveGeneration();
