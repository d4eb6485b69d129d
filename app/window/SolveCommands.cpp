/*
 * Connects the solving code with the main window: commands start, pause and stop a solve, and
 * hooks let the solve reach the window in return. The hooks are installed during static
 * initialization and look up the window and the current problem only when called. Solve threads
 * may call them, so repaints, menu updates and timers are passed to the GUI thread. A finished
 * solve posts its report there, and ShowSolveReport decides between the status line, a message box
 * and the regression test. Questions are the exception: they open on the asking thread, which is
 * recorded so that a stop can answer them.
 */
#include "app/window/SolveCommands.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/board/BoardCommands.h"
#include "app/board/BoardMouse.h"
#include "app/board/MoveEntry.h"
#include "app/shell/BusyIndicator.h"
#include "app/shell/GuiThread.h"
#include "app/shell/ProgramLog.h"
#include "app/shell/ShellState.h"
#include "app/files/OpenProblemFile.h"
#include "app/paint/MainWindowPaint.h"
#include "app/window/CommandTable.h"
#include "app/window/MenuState.h"
#include "app/window/ProblemDisplay.h"
#include "app/window/RegressionTest.h"
#include "app/window/ToolCommands.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/SolvingControl.h"
#include "solving/StatusText.h"
#include "solving/control/SolveReportTexts.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/SolvingClock.h"

namespace {

// Runs the work on the GUI thread: at once when called there, else posted to it.
template <class TWork>
void OnGuiThread(TWork work)
{
    // Posted work runs after the caller has moved on, so it must capture its data by value.
    if (IsGuiThread()) work();
    else PostToGuiThread(work);
}

// True from the posting of a repaint until the GUI thread takes it up.
std::atomic<bool> PanelRepaintPosted{false};

void RepaintProgressPanel()
{
    // Engine threads report often; one posted repaint at a time is enough.
    if (PanelRepaintPosted.exchange(true)) return;
    // The flag is cleared before the repaint is requested, so a report arriving from then on posts
    // its own. If posting fails it is cleared as well, otherwise the panel would never be
    // repainted again.
    if (!PostToGuiThread([] {
            PanelRepaintPosted = false;
            if (MainWindow) InvalidateRect(MainWindow, &ProgressPanelRect, FALSE);
        }))
        PanelRepaintPosted = false;
}

void CALLBACK ClockTimerProc(HWND, UINT, UINT_PTR timerId, DWORD)
{
    // The timer id carries the problem: kClockTimerBase + 12 is the clock of problem 12.
    const int32_t problemId = (int32_t)(timerId - kClockTimerBase);
    AdvanceClockOfProblem(problemId);
    // The clock of a problem in the background advances too, but only the current one is visible
    // in the panel.
    if (CurrentProblem && CurrentProblem->Id == problemId && MainWindow) InvalidateRect(MainWindow, &ProgressPanelRect, FALSE);
}

// Handles the waiting messages without blocking; false tells the caller to give up because the
// program is closing.
bool PumpUntilQuit()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The message loop still has to see it.
            PostQuitMessage((int)message.wParam);
            // Messages still queued behind the quit are left for the main loop.
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A shutdown can be requested without a WM_QUIT in the queue, so the flag counts as well.
    return !ShutdownRequested;
}

std::wstring MateSearchResultCaption()
{
    return SelectLanguageText(L"Wynik poszukiwania mata", L"Mate search result",
                              L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442 \u043f\u043e\u0448\u0443\u043a\u0443 \u043c\u0430\u0442");
}

std::string PlacementOf(const TChessboard& board)
{
    char buffer[128] = {};
    board.WriteFENChars(buffer, true, 1);
    return buffer;
}

// The window is brought up to date before the box opens, because the box holds up this function
// until it is answered. For a problem that is not current, the text names its number, since the
// user is looking at another one.
void ShowErrorReport(const TSolveReport& report, bool bCurrent)
{
    SetStatusText(L"");
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    if (bCurrent) {
        ShowMessage(MainWindow, report.ErrorText, Tr(TMsg::CaptionErrorOccurred), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::wstring id = std::to_wstring(report.ProblemId);
    ShowMessage(MainWindow, L"Thread solving problem " + id + L". \" completed with error:\n\n" + report.ErrorText,
                L"Thread solving problem " + id + L" completed with error.", MB_OK | MB_ICONEXCLAMATION);
}

// Runs on the GUI thread, some time after the solve ended; the user may have switched problems or
// opened another file by then.
void ShowSolveReport(const TSolveReport& report)
{
    // The problem must still be one of the open file's (a report may arrive after its problem went away).
    const auto found = TheOpenFile.Problems.find(report.ProblemId);
    // report.Problem may point to a problem that no longer exists, so it is only compared here and
    // not followed. The generation is checked too, because a newly opened file can have a problem
    // with the same number.
    const bool bSameFile = report.Generation == GetSolveGeneration() && found != TheOpenFile.Problems.end() &&
                           found->second.get() == report.Problem;
    const bool bCurrent = bSameFile && CurrentProblem == report.Problem && CurrentProblem->Id == report.ProblemId;
    // Showing the main variant is not part of this window yet: its run ends with the solve.
    if (bCurrent) MainVariantRunState = 0;
    // The regression test takes its runs' reports itself and shows no message box.
    const bool bBatch = bSameFile && TakeSolveReportForRegressionTest(report);
    // An error is shown even when its problem is gone, as the text needs only the report itself.
    // During a regression test the test thread writes it to its log instead.
    if (report.bError && !bBatch) return ShowErrorReport(report, bCurrent);
    if (!bSameFile || report.bError) return;
    // From here on the problem is known to exist, so the pointer may be followed.
    const TProblemContext& problem = *report.Problem;
    // A later position of the game is logged as the position it is, with the plies it has left.
    const bool bLater = report.LaterPlies != 0;
    // A run stopped without a key is not logged, but a stopped run with keys is, and so is a full
    // search that found nothing.
    if (!(report.bStopped && report.KeyMoves.empty()) && problem.StartBoard)
        WriteProblemLogLine(bLater ? report.LaterPlacement : PlacementOf(*problem.StartBoard), bLater ? report.LaterPlies : problem.Plies,
                            SolveLogFormat(report.bStopped), WideToAnsi(report.ResultText).c_str(), report.bAllSolutions);
    if (bBatch) {
        if (bCurrent) SetStatusText(report.ResultText);
        InvalidateMainWindow();
        UpdateMenusAndTooltips();
        return;
    }
    // The status line belongs to the problem on display, so the result of another one goes into a
    // message box with its number.
    if (!bCurrent) {
        const std::wstring id = std::to_wstring(report.ProblemId);
        const std::wstring text = report.KeyMoves.empty() ? L"No solution found of the problem " + id + L". " + problem.Description
                                                          : std::to_wstring(report.KeyMoves.size()) + L" solution(s) found of the problem " + id +
                                                                L". " + problem.Description + L": " + report.ResultText;
        ShowMessage(MainWindow, text, L"Thread solving problem " + id + L" completed successfully.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A run stopped before it found a key has nothing to show but the stop itself.
    SetStatusText(report.bStopped && report.KeyMoves.empty()
                      ? SelectLanguageText(L"Analiza przerwana przez u\u017cytkownika", L"Analysis stopped by user",
                                           L"\u0410\u043d\u0430\u043b\u0456\u0437 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043a\u043e\u0440\u0438\u0441\u0442\u0443\u0432\u0430\u0447\u0435\u043c")
                      : report.ResultText);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    if (report.KeyMoves.empty() && !report.bStopped) {
        // Converts plies into moves of the side to move: 3 plies give 3 / 2 + 1 = 2 moves, 5 plies
        // give 3.
        const int moves = (bLater ? report.LaterPlies : problem.Plies) / 2 + 1;
        const bool bQuickNote = !problem.SafeMode && problem.Plies > 1;
        ShowMessage(MainWindow, BuildNotFoundText(moves, false, false, bQuickNote), MateSearchResultCaption(), MB_OK | MB_ICONINFORMATION);
    } else if (report.KeyMoves.size() > 1) {
        // A single key needs no box, as the status line already shows it. Several keys are
        // announced even when the run was stopped.
        ShowMessage(MainWindow, BuildSeveralSolutionsText(report.KeyMoves.size(), (problem.OptionFlags & 0x8) != 0, (problem.OptionFlags & 0x10) != 0),
                    MateSearchResultCaption(), MB_OK | MB_ICONINFORMATION);
    }
}

// Solve threads that have a question open; a stop answers it with No.
std::mutex AskingThreadsLock;
// Holds thread ids, guarded by AskingThreadsLock; a thread is listed from just before its question
// opens until it is answered.
std::vector<DWORD> AskingThreads;

// Called for each top-level window of an asking thread. "#32770" is the Windows class of dialog
// boxes, message boxes included; other windows are passed over. The answer is posted rather than
// sent, so the stop does not wait for the asking thread, and TRUE continues the enumeration.
BOOL CALLBACK AnswerNoToQuestion(HWND window, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770") PostMessageW(window, WM_COMMAND, IDNO, 0);
    return TRUE;
}

void CancelSolveQuestions()
{
    std::lock_guard<std::mutex> guard(AskingThreadsLock);
    for (DWORD thread : AskingThreads) EnumThreadWindows(thread, AnswerNoToQuestion, 0);
}

// Blocks the calling thread until the user answers or CancelSolveQuestions answers No, which
// returns false.
bool AskYesNo(const std::wstring& question)
{
    const DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(AskingThreadsLock);
        AskingThreads.push_back(self);
    }
    // The lock is not held while the question is open; otherwise CancelSolveQuestions would wait
    // for the very answer it is meant to give.
    const bool bYes = ShowMessage(MainWindow, question, Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
    std::lock_guard<std::mutex> guard(AskingThreadsLock);
    // The entry is certain to be found: this thread added it above, and cancelling does not remove
    // entries.
    AskingThreads.erase(std::find(AskingThreads.begin(), AskingThreads.end(), self));
    return bYes;
}

bool AskThreadCount(TProblemContext&, int threads)
{
    // Nobody watches a regression test: it takes what the engine proposes.
    if (RegressionTestRunning) return true;
    // The number is put between two text parts: for 4 threads the English question reads "Engine
    // wants to force a different number of threads (4). Do you accept it?"
    const std::wstring question = SelectLanguageText(L"Silnik chce wymusi\u0107 inn\u0105 liczb\u0119 w\u0105tk\u00f3w (",
                                                     L"Engine wants to force a different number of threads (",
                                                     L"Engine wants to force a different number of threads (") +
                                  std::to_wstring(threads) +
                                  SelectLanguageText(L"). Czy akceptujesz?", L"). Do you accept it?", L"). Do you accept it?");
    return AskYesNo(question);
}

TSolvingWindowHooks MakeHooks()
{
    TSolvingWindowHooks hooks;
    hooks.GetCurrentProblem = [] { return CurrentProblem; };
    // With a current problem but no displayed board, the start board counts as shown.
    hooks.IsShowingStartBoard = [] { return CurrentProblem && (!DisplayedChessboard || DisplayedChessboard == CurrentProblem->StartBoard); };
    hooks.GetDisplayedBoard = [] { return DisplayedChessboard; };
    // The toggle is called only in position-setting mode, since outside it the same call would
    // enter the mode. The result is false when the mode could not be left.
    hooks.LeavePositionSetupMode = [] { return !IsInPositionSettingMode() || TogglePositionSettingMode(); };
    hooks.Repaint = [] { OnGuiThread([] { InvalidateMainWindow(); }); };
    hooks.RefreshMenus = [] { OnGuiThread([] { UpdateMenusAndTooltips(); }); };
    hooks.PumpMessages = PumpUntilQuit;
    hooks.SetBusyIndicator = [](int8_t mode) { SetBusyIndicator(mode); };
    hooks.SetClockTimer = [](int32_t problemId, bool bOn) {
        OnGuiThread([problemId, bOn] {
            if (!MainWindow) return;
            // Ticks once a second. Starting a clock that already runs replaces its timer, because
            // window and id are the same, so no second one is added.
            if (bOn) SetTimer(MainWindow, kClockTimerBase + (UINT_PTR)problemId, 1000, ClockTimerProc);
            else KillTimer(MainWindow, kClockTimerBase + (UINT_PTR)problemId);
        });
    };
    hooks.ShowInformation = [](const std::wstring& text) {
        ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    };
    // The lambda holds its own copy of the report, so the solve thread may end before it is shown.
    // It is posted even from the GUI thread, so the result is not shown in the middle of the
    // caller's work.
    hooks.ReportSolveFinished = [](const TSolveReport& report) { PostToGuiThread([report] { ShowSolveReport(report); }); };
    hooks.AskThreadCount = AskThreadCount;
    hooks.CancelSolveQuestions = CancelSolveQuestions;
    hooks.AskYesNo = AskYesNo;
    hooks.IsCornerSwitchOn = [] { return StartFromButtonCorner; };
    hooks.GetMateKind = [](const TChessboard& board, bool classify) { return (u8)GetMateKind(board, classify); };
    hooks.ForEachOpenProblem = [](void (*visit)(TProblemContext&)) {
        for (auto& [id, problem] : TheOpenFile.Problems)
            if (problem) visit(*problem);
    };
    return hooks;
}

// The constant exists for its initializer, which installs the hooks before any command can run.
const bool HooksInstalled = [] {
    InstallSolvingWindowHooks(MakeHooks());
    SetPanelRepaintHook(RepaintProgressPanel);
    // Solve threads change the registry too: the menus follow on the window's thread.
    SetSolvingRegistryChangedHook([] { OnGuiThread([] { UpdateMenusAndTooltips(); }); });
    SetShownProblemQuery([](int& problemId) {
        // Read from engine threads: the pointer is only compared, its id read while its solve runs.
        TProblemContext* problem = CurrentProblem;
        // False leaves problemId untouched, so the caller must not use it then.
        if (!problem) return false;
        problemId = problem->Id;
        return true;
    });
    return true;
}();

}  // namespace

void OnSolveCommand(const TCommandContext&) { StartSolving(false); }
void OnSolveAllCommand(const TCommandContext&) { StartSolving(true); }
void OnStopSolvingCommand(const TCommandContext&)
{
    // A running regression test starts no further problem.
    RegressionTestRunning = false;
    // Comes after the flag is cleared: in the other order the test thread could see the run end
    // and start the next problem.
    StopSolving();
}
void OnPauseCommand(const TCommandContext&) { PauseSolving(false); }
void OnPauseOneThreadCommand(const TCommandContext&) { PauseSolving(true); }
void OnResumeCommand(const TCommandContext&) { ResumeSolving(); }
void OnSkipMoveCommand(const TCommandContext&) { SkipCurrentMoveAnalysis(599, 65535, 0); }

// Goes through the hook, so the timer is set on the GUI thread whichever thread calls; without a
// hook nothing happens.
void SetProblemClockTimer(int32_t problemId, bool bOn)
{
    if (const auto setTimer = GetSolvingWindowHooks().SetClockTimer) setTimer(problemId, bOn);
}
