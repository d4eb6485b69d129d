#include "app/commands/SolveCommands.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/board/BoardCommands.h"
#include "app/state/ControlState.h"
#include "app/model/MoveEntry.h"
#include "app/state/BusyIndicator.h"
#include "app/state/GuiThread.h"
#include "app/program/ProgramLog.h"
#include "app/program/SolveReportChoice.h"
#include "app/state/ShellState.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/OpenProblemFile.h"
#include "app/paint/MainWindowPaint.h"
#include "app/paint/PanelPaint.h"
#include "app/commands/CommandTable.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/commands/RegressionTest.h"
#include "app/commands/ToolCommands.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/control/SolvingWindow.h"
#include "solving/dialogs/HeuristicsDialog.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressPanel.h"
#include "solving/progress/SolvingClock.h"
#include "solving/state/SolvingRegistry.h"

namespace {

// Runs the work on the GUI thread: at once when called there, else posted to it.
template <class TWork>
void OnGuiThread(TWork work)
{
    if (IsGuiThread()) work();
    else PostToGuiThread(work);
}

std::atomic<bool> PanelRepaintPosted{false};

// An engine thread's report asks for the panel; the GUI thread paints it at once (PaintProgressPanelNow). The
// request is posted rather than painted from the reporting thread: a solve thread that painted the window raced
// the window's own paint and its destruction at close, and the board it reported may be gone by the time the
// paint runs, so the panel is painted with the displayed board.
void RepaintProgressPanel()
{
    // Engine threads report often; one posted repaint at a time is enough.
    if (PanelRepaintPosted.exchange(true)) return;
    if (!PostToGuiThread([] {
            PanelRepaintPosted = false;
            if (!MainWindow) return;
            if (!DisplayedChessboard) InvalidateRect(MainWindow, &ProgressPanelRect, FALSE);
            else PaintProgressPanelNow(DisplayedChessboard);
        }))
        PanelRepaintPosted = false;
}

void CALLBACK ClockTimerProc(HWND, UINT, UINT_PTR timerId, DWORD)
{
    const int32_t problemId = (int32_t)(timerId - kClockTimerBase);
    if (!CurrentProblem || CurrentProblem->Id != problemId || !MainWindow) {
        AdvanceClockOfProblem(problemId);
        return;
    }
    // The clock of the problem shown is painted with its new count under the lock that advanced it. It stands in
    // the tool row, in the place of the move-back and redo arrows.
    AdvanceClockOfProblem(problemId, [](uint32_t seconds) {
        const HDC dc = GetDC(MainWindow);
        if (!dc) return;
        ShowClockSeconds(dc, RECT{MoveBackRect.left, MoveBackRect.top, RedoMoveRect.right, MoveBackRect.bottom}, seconds);
        ReleaseDC(MainWindow, dc);
    });
}

bool PumpUntilQuit()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The message loop still has to see it.
            PostQuitMessage((int)message.wParam);
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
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

// bSameFile: the report's problem is still one of the open file's (else it may be gone, and its description
// with it).
void ShowErrorReport(const TSolveReport& report, bool bCurrent, bool bSameFile)
{
    SetStatusText(L"");
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    if (bCurrent) {
        // A solve's box takes its caption in the user's language: the solve's texts all exist in the three
        // languages but three named ones, and this caption is not among those; the shared caption table gives it
        // by language. The boxes of the analyses keep it in English, as their own texts have it in every language.
        const std::wstring caption = report.Kind == TSolveReportKind::Solve ? std::wstring(Tr(TMsg::CaptionErrorOccurred)) : L"An error occurred";
        ShowMessage(MainWindow, report.ErrorText, caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::wstring description = bSameFile ? report.Problem->Description : std::wstring();
    ShowMessage(MainWindow, SolveThreadErrorText(report.ProblemId, description, report.ErrorText), SolveThreadErrorCaption(report.ProblemId),
                MB_OK | MB_ICONEXCLAMATION);
}

// The end of a solve or analysis of a problem the user has left: the program log gets the moves found as the
// box shows them, on the problem's start position and as a search for all solutions, and the box follows. Its
// format carries a line end of its own, so the record is followed by an empty line. A stopped run has had its
// "Engine stopped" line from its own thread.
void ShowCompletionOfLeftProblem(const TSolveReport& report)
{
    const TProblemContext& problem = *report.Problem;
    const std::wstring text = SolveThreadCompletedText(report.ProblemId, problem.Description, report.KeyMoves.size(), report.PlainMovesText);
    if (problem.StartBoard && !report.bLogLineWritten)
        WriteProblemLogLine(PlacementOf(*problem.StartBoard), problem.Plies, LeftProblemCompletionLogFormat(), WideToAnsi(text).c_str(), true);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    ShowMessage(MainWindow, text, SolveThreadCompletedCaption(report.ProblemId), MB_OK | MB_ICONINFORMATION);
}

// The report of an analysis of a later position: the analysis has shown its result itself, and its thread has
// written the program log's line of the text it showed ("Engine has completed: ..." or "Engine stopped: ...", as
// for every solve and analysis that ends); a problem the user left meanwhile gets its completion box.
void ShowAnalysisReport(const TSolveReport& report, bool bCurrent)
{
    if (report.bCompletionOfLeftProblem) return ShowCompletionOfLeftProblem(report);
    if (bCurrent && !report.ResultText.empty() && !report.bLogLineWritten)
        WriteProblemLogLine(report.LaterPlacement, report.LaterPlies, SolveLogFormat(report.bStopped), WideToAnsi(report.ResultText).c_str(),
                            report.bAllSolutions);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

void ShowSolveReport(const TSolveReport& report)
{
    // The problem must still be one of the open file's (a report may arrive after its problem went away).
    const auto found = TheOpenFile.Problems.find(report.ProblemId);
    const bool bSameFile = report.Generation == GetSolveGeneration() && found != TheOpenFile.Problems.end() &&
                           found->second.get() == report.Problem;
    const bool bCurrent = bSameFile && CurrentProblem == report.Problem && CurrentProblem->Id == report.ProblemId;
    // The main-variant play goes on only after a solve that found its key move (the solve thread plays it).
    // After one without a key, or one that failed or was stopped, the play ends here, and its mode with it:
    // left on, nothing would start the next solve, yet the Start button would show STOP for a play that no
    // longer runs and the next STOP would only switch it off.
    if (bCurrent && (report.bError || report.bStopped || (report.Kind == TSolveReportKind::Solve && report.KeyMoves.empty())))
        MainVariantRunState = 0;
    if (report.Kind != TSolveReportKind::Solve) {
        if (report.bError) return ShowErrorReport(report, bCurrent, bSameFile);
        if (bSameFile) ShowAnalysisReport(report, bCurrent);
        return;
    }
    // The regression test takes its runs' reports itself, also the last one after Stop while its thread ends; an
    // error is shown in its box as for any solve (the test writes no line for the run, and goes on once the box
    // is answered).
    const bool bTakenByTest = bSameFile && TakeSolveReportForRegressionTest(report);
    if (report.bError) return ShowErrorReport(report, bCurrent, bSameFile);
    if (!bSameFile) return;
    const TProblemContext& problem = *report.Problem;
    TSolveReportFacts facts;
    facts.bCurrent = bCurrent;
    facts.bStopped = report.bStopped;
    facts.KeyMoves = report.KeyMoves.size();
    facts.bBatchMode = bTakenByTest && RegressionTestRunning.load();
    const TSolveReportBox box = ChooseSolveReportBox(facts);
    if (box == TSolveReportBox::LeftProblemCompletion) return ShowCompletionOfLeftProblem(report);
    if (!bCurrent && !facts.bBatchMode) {
        InvalidateMainWindow();
        UpdateMenusAndTooltips();
        return;
    }
    // A later position of the game is logged as the position it is, with the plies it has left. The solve's
    // thread has logged its end while the problem was shown; this is for a problem shown again meanwhile.
    const bool bLater = report.LaterPlies != 0;
    if (!report.bLogLineWritten && problem.StartBoard)
        WriteProblemLogLine(bLater ? report.LaterPlacement : PlacementOf(*problem.StartBoard), bLater ? report.LaterPlies : problem.Plies,
                            SolveLogFormat(report.bStopped), WideToAnsi(report.ResultText).c_str(), report.bAllSolutions);
    // A run stopped before it found a key shows only its time, " (1.25 sec.)".
    if (bCurrent) SetStatusText(report.ResultText);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    if (box == TSolveReportBox::NotFound) {
        const int moves = (bLater ? report.LaterPlies : problem.Plies) / 2 + 1;
        const bool bQuickNote = !problem.SafeMode && problem.Plies > 1;
        ShowMessage(MainWindow, BuildNotFoundText(moves, report.bRelaxationOff, report.bPass2Skipped, bQuickNote), MateSearchResultCaption(),
                    MB_OK | MB_ICONINFORMATION);
    } else if (box == TSolveReportBox::SeveralSolutions) {
        ShowMessage(MainWindow, BuildSeveralSolutionsText(report.KeyMoves.size(), (problem.OptionFlags & 0x8) != 0, (problem.OptionFlags & 0x10) != 0),
                    MateSearchResultCaption(), MB_OK | MB_ICONINFORMATION);
    }
}

// Runs the task on the GUI thread and waits for its answer; false when it did not run (the program closing,
// the solves of the open file stopped meanwhile).
bool RunOnGuiThreadAndWait(std::function<bool()> task, u32 generation)
{
    if (IsGuiThread()) return task();
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    const bool bPosted = PostToGuiThread([answer, task = std::move(task)] {
        bool bDone = false;
        try {
            bDone = !ShutdownRequested && task();
        } catch (...) {
            bDone = false;
        }
        answer->set_value(bDone);
    });
    if (!bPosted) return false;
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (ShutdownRequested || generation != GetSolveGeneration()) return false;
    return result.get();
}

// GUI thread: the problem of a solve thread, when it is still the open file's.
TProblemContext* FindSolvedProblem(const TProblemContext* problem, int32_t problemId, u32 generation)
{
    if (generation != GetSolveGeneration()) return nullptr;
    const auto found = TheOpenFile.Problems.find(problemId);
    return found != TheOpenFile.Problems.end() && found->second.get() == problem ? found->second.get() : nullptr;
}

// GUI thread: the move made from `board`, which must still be the problem's displayed board, on a copy in its
// child slot that becomes the displayed board (of the window when the problem is current).
bool PlayMoveOnShownGame(const TProblemContext* problem, int32_t problemId, u32 generation, const TChessboard* board, TMove move)
{
    TProblemContext* target = FindSolvedProblem(problem, problemId, generation);
    if (!target) return false;
    const bool bCurrent = CurrentProblem == target;
    TChessboard* shown = bCurrent ? DisplayedChessboard : target->DisplayedBoard ? target->DisplayedBoard : target->StartBoard;
    if (!shown || shown != board || !shown->PlyStack || shown->PliesLeft == 0) return false;
    TChessboard* child = shown->PlyStack->ChildSlot(shown->PliesLeft);
    *child = *shown;
    child->Parent = shown;
    TMove played{move.From, move.To, move.Promotion, 0};
    const bool bMade = shown->IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&played) : child->MakeBlackMoveForGUI(&played) == 1;
    if (!bMade) return false;
    UpdateRedoMovesAfterMove(MoveToU32(TMove{move.From, move.To, move.Promotion, 0}), bCurrent ? -1 : problemId);
    if (bCurrent) SetDisplayedChessboard(child, false, false);
    else target->DisplayedBoard = child;
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    return true;
}

// A solve or analysis thread shows its move: on the window's board with a pause before and after it while its
// problem is current, at once on the problem's own board otherwise. No move-animation flag is raised around
// it: the board painter draws the framed field (HighlightedField) and reads no such flag, so that a flag set
// here would change nothing the user sees.
bool PresentMove(const TProblemContext* problem, int32_t problemId, u32 generation, const TChessboard* board, TMove move, u32 delayMs)
{
    const bool bCurrent = RunOnGuiThreadAndWait(
        [=] {
            const TProblemContext* target = FindSolvedProblem(problem, problemId, generation);
            return target && CurrentProblem == target;
        },
        generation);
    const auto pause = [generation](u32 ms) {
        for (u32 waited = 0; waited < ms && !ShutdownRequested && generation == GetSolveGeneration(); waited += 10) Sleep(10);
    };
    // While its problem is shown, the move is framed: its from-field before it, its to-field after it.
    const bool bShown = bCurrent && !IsGuiThread() && delayMs > 0;
    // The frame is drawn on the board: only the board's area (with the button row below it) is repainted for it;
    // the move itself repaints the whole window.
    const auto frame = [generation](int square) {
        (void)RunOnGuiThreadAndWait(
            [=] {
                HighlightedField = square;
                if (MainWindow) {
                    const RECT boardArea{0, 30, 400, 500};
                    InvalidateRect(MainWindow, &boardArea, FALSE);
                }
                return true;
            },
            generation);
    };
    // From the frame of its from-field to the end of the pause after it, the move is being shown: the board's
    // mouse presses wait for it.
    std::optional<TShownMovePresentation> showing;
    if (bShown) {
        showing.emplace();
        frame(move.From);
        pause(delayMs);
    }
    const bool bPlayed = RunOnGuiThreadAndWait(
        [=] {
            if (bShown) HighlightedField = move.To;
            const bool bMade = PlayMoveOnShownGame(problem, problemId, generation, board, move);
            if (bShown && !bMade) HighlightedField = -1;
            return bMade;
        },
        generation);
    if (bPlayed && bShown) pause(delayMs);
    // A later move's frame stays: only this move's goes.
    if (bShown) {
        int shown = bPlayed ? move.To : move.From;
        if (HighlightedField.compare_exchange_strong(shown, -1)) frame(-1);
    }
    return bPlayed;
}

UINT MessageBoxIcon(TMessageBoxKind kind)
{
    switch (kind) {
    case TMessageBoxKind::Information: return MB_ICONINFORMATION;
    case TMessageBoxKind::Warning: return MB_ICONWARNING;
    default: return MB_ICONEXCLAMATION;
    }
}

// Solve threads that have a question open; a stop answers it with No.
std::mutex AskingThreadsLock;
std::vector<DWORD> AskingThreads;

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

BOOL CALLBACK FindThreadQuestion(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Whether the main window stands above the box in the order of the windows on the screen.
bool IsBelowMainWindow(HWND box)
{
    for (HWND above = GetWindow(box, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (above == MainWindow) return true;
    return false;
}

// A message box disables its owner while it is open. A solve thread's question stays above the main window
// but gives it back its input once the box is up (the box's own modal loop runs the timer): STOP, the menus
// and the other commands answer meanwhile, and a stop answers the question with No.
void CALLBACK EnableOwnerOfQuestion(HWND, UINT, UINT_PTR timerId, DWORD)
{
    KillTimer(nullptr, timerId);
    if (MainWindow && !IsWindowEnabled(MainWindow)) EnableWindow(MainWindow, TRUE);
}

// The question stays in front of the window all the while it waits: a click on the window, which takes input
// under it, brought the window to the top over the question and hid the half of it that the window covered
// (the system keeps no box of another thread above its owner here). Every tick puts the question back in front
// when the window stands above it.
void CALLBACK KeepQuestionInFront(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindThreadQuestion, (LPARAM)&box);
    if (box && IsBelowMainWindow(box)) SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int ShowQuestionLeavingWindowEnabled(const std::wstring& question)
{
    const UINT_PTR enable = SetTimer(nullptr, 0, 100, EnableOwnerOfQuestion);
    const UINT_PTR front = SetTimer(nullptr, 0, 100, KeepQuestionInFront);
    const int answer = ShowMessage(MainWindow, question, Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION);
    if (enable) KillTimer(nullptr, enable);
    if (front) KillTimer(nullptr, front);
    return answer;
}

bool AskYesNo(const std::wstring& question)
{
    const DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(AskingThreadsLock);
        AskingThreads.push_back(self);
    }
    const bool bYes = (IsGuiThread() ? ShowMessage(MainWindow, question, Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION)
                                     : ShowQuestionLeavingWindowEnabled(question)) == IDYES;
    std::lock_guard<std::mutex> guard(AskingThreadsLock);
    AskingThreads.erase(std::find(AskingThreads.begin(), AskingThreads.end(), self));
    return bYes;
}

// The heuristics dialog on the solve thread, answered like the other questions when the solve stops.
int AskHeuristics(TChessboard& board, u8 count, const TMove* moves)
{
    const DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(AskingThreadsLock);
        AskingThreads.push_back(self);
    }
    const int result = (int)OpenHeuristicsDialog(MainWindow, board, count, moves);
    std::lock_guard<std::mutex> guard(AskingThreadsLock);
    AskingThreads.erase(std::find(AskingThreads.begin(), AskingThreads.end(), self));
    return result;
}

bool AskThreadCount(TProblemContext&, int threads)
{
    // Nobody watches a regression test: it takes what the engine proposes.
    if (RegressionTestRunning) return true;
    const std::wstring question =
        SelectLanguageText(L"Silnik chce wymusi\u0107 inn\u0105 liczb\u0119 w\u0105tk\u00f3w (",
                           L"Engine wants to force a different number of threads (",
                           L"\u0420\u0443\u0448\u0456\u0439 \u0445\u043e\u0447\u0435 \u043f\u0440\u0438\u043c\u0443\u0441\u043e\u0432\u043e "
                           L"\u0432\u0441\u0442\u0430\u043d\u043e\u0432\u0438\u0442\u0438 \u0456\u043d\u0448\u0443 "
                           L"\u043a\u0456\u043b\u044c\u043a\u0456\u0441\u0442\u044c \u043f\u043e\u0442\u043e\u043a\u0456\u0432 (") +
        std::to_wstring(threads) +
        SelectLanguageText(L"). Czy akceptujesz?", L"). Do you accept it?",
                           L"). \u0412\u0438 \u043f\u043e\u0433\u043e\u0434\u0436\u0443\u0454\u0442\u0435\u0441\u044f?");
    return AskYesNo(question);
}

TSolvingWindowHooks MakeHooks()
{
    TSolvingWindowHooks hooks;
    hooks.GetCurrentProblem = [] { return CurrentProblem; };
    hooks.IsShowingStartBoard = [] { return CurrentProblem && (!DisplayedChessboard || DisplayedChessboard == CurrentProblem->StartBoard); };
    hooks.GetDisplayedBoard = [] { return DisplayedChessboard; };
    // Set-up mode is left when the start board is shown (the position set up is the one to solve).
    hooks.LeavePositionSetupMode = [] {
        return !IsInPositionSettingMode() || (CurrentProblem && DisplayedChessboard && DisplayedChessboard != CurrentProblem->StartBoard) ||
               TogglePositionSettingMode();
    };
    hooks.Repaint = [] { OnGuiThread([] { InvalidateMainWindow(); }); };
    hooks.RefreshMenus = [] { OnGuiThread([] { UpdateMenusAndTooltips(); }); };
    hooks.InvalidateArea = [](int left, int top, int right, int bottom, bool bErase) {
        OnGuiThread([=] {
            if (!MainWindow) return;
            const RECT area{left, top, right, bottom};
            InvalidateRect(MainWindow, &area, bErase ? TRUE : FALSE);
        });
    };
    hooks.PaintProgressPanelNow = [] { PaintProgressPanelNow(nullptr); };
    hooks.PumpMessages = PumpUntilQuit;
    hooks.SetBusyIndicator = [](int8_t mode) { SetBusyIndicator(mode); };
    hooks.GetBusyIndicatorCount = [] { return GetBusyCount(); };
    hooks.SetClockTimer = [](int32_t problemId, bool bOn) {
        // The timer and the running mark go together, whoever starts or stops the clock.
        bClockRunning = bOn ? 1 : 0;
        OnGuiThread([problemId, bOn] {
            if (!MainWindow) return;
            if (bOn) SetTimer(MainWindow, kClockTimerBase + (UINT_PTR)problemId, 1000, ClockTimerProc);
            else KillTimer(MainWindow, kClockTimerBase + (UINT_PTR)problemId);
        });
    };
    hooks.ShowInformation = [](const std::wstring& text) {
        ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    };
    // The solve's thread waits until its report is shown and its message box answered: the key is played on the
    // board after the box, not behind it.
    hooks.ReportSolveFinished = [](const TSolveReport& report) {
        (void)RunOnGuiThreadAndWait(
            [report] {
                ShowSolveReport(report);
                return true;
            },
            report.Generation);
    };
    hooks.AskThreadCount = AskThreadCount;
    hooks.CancelSolveQuestions = CancelSolveQuestions;
    hooks.AskYesNo = AskYesNo;
    hooks.AskHeuristics = AskHeuristics;
    hooks.IsCornerSwitchOn = [] { return StartFromButtonCorner; };
    hooks.GetMateKind = [](const TChessboard& board, bool classify) { return (u8)GetMateKind(board, classify); };
    hooks.PostToGuiThread = [](std::function<void()> task) { return PostToGuiThread(std::move(task)); };
    // A solve or analysis thread raises its message box and goes on once it is answered, as a thread that showed
    // the box itself would: what it does next (a move presented, the run going on) comes after the box. The box
    // is shown by the window's thread, which owns the main window; the program closing or the file's solves
    // stopped end the wait. Asked on the window's thread, the box is shown once the current message is done.
    hooks.PostMessageBox = [](const std::wstring& text, const std::wstring& caption, TMessageBoxKind kind) {
        const UINT icon = MessageBoxIcon(kind);
        if (IsGuiThread()) {
            PostToGuiThread([text, caption, icon] { ShowMessage(MainWindow, text, caption, MB_OK | icon); });
            return;
        }
        (void)RunOnGuiThreadAndWait(
            [text, caption, icon] {
                ShowMessage(MainWindow, text, caption, MB_OK | icon);
                return true;
            },
            GetSolveGeneration());
    };
    hooks.PresentMove = PresentMove;
    hooks.IsBatchMode = [] { return RegressionTestRunning.load(); };
    hooks.ForgetRedoMoves = [](int32_t problemId) {
        const auto list = RedoMoveLists.find(problemId);
        if (list != RedoMoveLists.end()) list->second.clear();
    };
    hooks.ShowStartBoard = [](TProblemContext& problem) {
        if (&problem == CurrentProblem && DisplayedChessboard != problem.StartBoard) SetDisplayedChessboard(problem.StartBoard, false, true);
        problem.DisplayedBoard = problem.StartBoard;
    };
    hooks.ForEachOpenProblem = [](void (*visit)(TProblemContext&)) {
        for (auto& [id, problem] : TheOpenFile.Problems)
            if (problem) visit(*problem);
    };
    return hooks;
}

const bool HooksInstalled = [] {
    InstallSolvingWindowHooks(MakeHooks());
    SetPanelRepaintHook(RepaintProgressPanel);
    // Solve threads change the registry too: the menus follow on the window's thread.
    SetSolvingRegistryChangedHook([] { OnGuiThread([] { UpdateMenusAndTooltips(); }); });
    SetShownProblemQuery([](int& problemId) {
        // Read from engine threads: the pointer is only compared, its id read while its solve runs.
        TProblemContext* problem = CurrentProblem;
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
    StopSolving();
}
void OnPauseCommand(const TCommandContext&) { PauseSolving(false); }
void OnPauseOneThreadCommand(const TCommandContext&) { PauseSolving(true); }
void OnResumeCommand(const TCommandContext&) { ResumeSolving(); }
void OnSkipMoveCommand(const TCommandContext&) { SkipCurrentMoveAnalysis(599, 65535, 0); }

void SetProblemClockTimer(int32_t problemId, bool bOn)
{
    if (const auto setTimer = GetSolvingWindowHooks().SetClockTimer) setTimer(problemId, bOn);
}
