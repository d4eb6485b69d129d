#include "app/window/RegressionTest.h"

#include <windows.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/board/BoardCommands.h"
#include "app/board/BoardTransforms.h"
#include "app/board/VariantMatching.h"
#include "app/files/OpenProblemFile.h"
#include "app/shell/GuiThread.h"
#include "app/shell/ShellState.h"
#include "app/window/CommandIds.h"
#include "app/window/CommandTable.h"
#include "app/window/MenuState.h"
#include "app/window/ProblemDisplay.h"
#include "app/window/ProblemNavigation.h"
#include "app/window/RegressionTestLog.h"
#include "platform/Files.h"
#include "platform/LanguageTexts.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegister.h"
#include "registers/temporary/TemporaryRegister.h"
#include "solving/SolvingControl.h"
#include "solving/control/SolvingWindow.h"

namespace {

constexpr long long kQuickRunBudgetMs = 64000;

std::unique_ptr<TPlatformThread> TestThread;

// The report of the run the test waits for, handed over by the GUI thread.
std::mutex ReportLock;
std::optional<TSolveReport> ArrivedReport;

std::filesystem::path LogFolder() { return GetProgramFolder(); }

// Runs the work on the GUI thread and waits for it; false when the GUI thread did not run it (closing) or
// the test was stopped meanwhile. The work gets its state through the shared record only: a task still
// queued when the test gives up must not reach into this thread's stack.
template <class TResult, class TWork>
bool RunOnGuiThread(TWork work, TResult& out)
{
    auto promise = std::make_shared<std::promise<TResult>>();
    std::future<TResult> future = promise->get_future();
    if (!PostToGuiThread([promise, work] {
            try {
                promise->set_value(work());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        }))
        return false;
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (ShutdownRequested) return false;
    try {
        out = future.get();
    } catch (...) {
        return false;
    }
    return true;
}

std::vector<i32> OpenProblemIds()
{
    std::vector<i32> ids;
    for (const auto& [id, problem] : TheOpenFile.Problems)
        if (problem) ids.push_back(id);
    return ids;
}

TProblemContext* FindOpenProblem(i32 id)
{
    const auto found = TheOpenFile.Problems.find(id);
    return found == TheOpenFile.Problems.end() ? nullptr : found->second.get();
}

// What a run needs to know of its problem, copied on the GUI thread.
struct TRunSetup {
    bool bStarted = false;
    TRegressionRun Line;
};

void MirrorMoves(std::vector<TMove>& moves)
{
    for (TMove& move : moves) {
        move.From = MirrorSquareOnRank(move.From);
        move.To = MirrorSquareOnRank(move.To);
    }
}

// Mirrors the start board; false (the board as it was) when a side could castle, since the mirror of a
// castling right is no castling right, or when the mirrored position is refused.
bool MirrorForRun(TChessboard& board)
{
    bool bNoCastling = false;
    try {
        bNoCastling = MirrorFiles(board);
    } catch (...) {
        bNoCastling = false;
    }
    if (bNoCastling) return true;
    try {
        MirrorFiles(board);
    } catch (...) {
        // Mirrored twice the board is the one that was accepted before.
    }
    return false;
}

// GUI thread: the problem becomes current at its start position, is mirrored for the mirrored run, and its
// solve is started.
TRunSetup StartRun(i32 id, bool bMirrored)
{
    TRunSetup setup;
    if (!RegressionTestRunning || !FindOpenProblem(id)) return setup;
    NavigateToProblem(id, true, false, true);
    TProblemContext* problem = CurrentProblem;
    if (!problem || problem->Id != id || !problem->StartBoard) return setup;
    TakeBackAllMoves(true, true);
    TRegressionRun& line = setup.Line;
    line.ProblemId = id;
    line.bMirrored = bMirrored;
    line.bHasExpected = (problem->OptionFlags & PO_ANSWER) != 0;
    line.Expected = problem->ExpectedKeyMoves;
    if (const TVariant* main = FindMainVariant(*problem)) {
        line.bHasMainVariant = true;
        for (const TVariantMove& move : main->Moves) line.MainVariant.push_back(move.Move);
    }
    const std::wstring description = problem->Description;
    if (bMirrored) {
        if (!MirrorForRun(*problem->StartBoard)) return setup;
        MirrorMoves(problem->ExpectedKeyMoves);
        MirrorMoves(line.Expected);
        MirrorMoves(line.MainVariant);
        problem->Mirrored = 1;
        problem->Description = L"Mirror: " + description;
        InvalidateMainWindow();
    }
    for (int square = 0; square < 64; ++square) line.StartFields[square] = problem->StartBoard->Fields[square];
    {
        std::lock_guard<std::mutex> guard(ReportLock);
        ArrivedReport.reset();
    }
    setup.bStarted = StartSolving((problem->OptionFlags & PO_ALLSOLUTIONS) != 0);
    line.SolvingMode = problem->SolvingMode;
    line.Threads = problem->Threads;
    return setup;
}

// GUI thread: the problem as it was before the run, and its registers emptied for the next one.
bool FinishRun(i32 id, bool bMirrored)
{
    TProblemContext* problem = FindOpenProblem(id);
    if (!problem) return true;
    if (CurrentProblem == problem) TakeBackAllMoves(true, true);
    if (bMirrored && problem->Mirrored && problem->StartBoard) {
        try {
            MirrorFiles(*problem->StartBoard);
        } catch (...) {
            // The board was accepted unmirrored: mirrored back it is that board again.
        }
        MirrorMoves(problem->ExpectedKeyMoves);
        const std::wstring prefix = L"Mirror: ";
        if (problem->Description.compare(0, prefix.size(), prefix) == 0) problem->Description.erase(0, prefix.size());
        problem->Mirrored = 0;
    }
    if (problem->TemporaryRegister) problem->TemporaryRegister->Clear(0, false);
    if (GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, true);
    InvalidateMainWindow();
    return true;
}

bool IsEverythingIdle()
{
    return !SolveRunning && WhiteMoveAnalysesRunning == 0 && BlackDefenceAnalysesRunning == 0 &&
           MovePresentationsRunning == 0 && ProblemsBeingSolved.IsEmpty();
}

// Waits for the report of the run; with a budget, the run is stopped once it is spent. Empty when the test
// was stopped or the program closes.
std::optional<TSolveReport> WaitForReport(i32 id, long long budgetMs, bool& bBudgetHit)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(ReportLock);
            if (ArrivedReport && ArrivedReport->ProblemId == id) return ArrivedReport;
        }
        if (ShutdownRequested) return std::nullopt;
        // A stop of the test stops the run too (command 142 did so); the report still arrives.
        if (budgetMs > 0 && !bBudgetHit && (long long)(GetTickCount64() - start) >= budgetMs) {
            bBudgetHit = true;
            bool bDone = false;
            RunOnGuiThread([id] {
                if (CurrentProblem && CurrentProblem->Id == id) CurrentProblem->SolveState.RequestStop();
                return true;
            }, bDone);
        }
        if (!RegressionTestRunning && IsEverythingIdle()) return std::nullopt;
        Sleep(100);
    }
}

void RunProblem(i32 id, bool bMirrored, bool bQuick)
{
    TRunSetup setup;
    if (!RunOnGuiThread([id, bMirrored] { return StartRun(id, bMirrored); }, setup)) setup.bStarted = false;
    bool bBudgetHit = false;
    std::optional<TSolveReport> report;
    if (setup.bStarted) report = WaitForReport(id, bQuick ? kQuickRunBudgetMs : 0, bBudgetHit);
    if (report && RegressionTestRunning) {
        TRegressionRun& line = setup.Line;
        line.ElapsedMs = (long long)report->ElapsedMs;
        line.KeyMoves = report->KeyMoves;
        if (report->bError) AppendRegressionTestLine(LogFolder(), "Error: " + WideToAnsi(report->ErrorText) + "\n");
        else AppendRegressionTestLine(LogFolder(), FormatRegressionTestLine(line));
        if (bBudgetHit) AppendRegressionTestLine(LogFolder(), "Solving time limit hit: " + std::to_string(kQuickRunBudgetMs / 1000) + " seconds\n");
    }
    while (!IsEverythingIdle() && !ShutdownRequested) Sleep(100);
    bool bDone = false;
    RunOnGuiThread([id, bMirrored] { return FinishRun(id, bMirrored); }, bDone);
}

// Whether the run of the problem takes place: a mirror-only problem only in the mirrored run, a problem that
// must not be mirrored only in the normal one.
bool RunTakesPlace(i32 id, bool bMirrored)
{
    u16 flags = 0;
    if (!RunOnGuiThread([id] {
            const TProblemContext* problem = FindOpenProblem(id);
            return problem ? problem->OptionFlags : (u16)0xFFFF;
        }, flags))
        return false;
    if (flags == 0xFFFF) return false;
    return bMirrored ? !(flags & PO_NOMIRROR) : !(flags & PO_MIRRORONLY);
}

void RegressionTestThreadProc(bool bMirrorRuns, bool bQuick)
{
    RegressionTestThreadBusy = true;
    std::vector<i32> ids;
    if (RunOnGuiThread([] { return OpenProblemIds(); }, ids)) {
        for (i32 id : ids) {
            for (int run = 0; run < (bMirrorRuns ? 2 : 1); ++run) {
                if (!RegressionTestRunning) break;
                const bool bMirrored = run == 1;
                if (RunTakesPlace(id, bMirrored)) RunProblem(id, bMirrored, bQuick);
            }
            if (!RegressionTestRunning) break;
        }
    }
    RegressionTestRunning = false;
    PostToGuiThread([] {
        UpdateMenusAndTooltips();
        InvalidateMainWindow();
    });
    RegressionTestThreadBusy = false;
}

}  // namespace

bool TakeSolveReportForRegressionTest(const TSolveReport& report)
{
    if (!RegressionTestRunning && !RegressionTestThreadBusy) return false;
    std::lock_guard<std::mutex> guard(ReportLock);
    ArrivedReport = report;
    return true;
}

void JoinRegressionTestThread()
{
    if (!TestThread) return;
    while (!TestThread->Join(20)) PumpMainWindowMessages();
    TestThread.reset();
}

void OnRegressionTestCommand(const TCommandContext& context)
{
    if (IsAnyProblemBeingSolved() || RegressionTestRunning || RegressionTestThreadBusy) {
        ShowMessage(MainWindow, SelectLanguageText(L"Trwa rozwi\u0105zywanie.", L"Solving is pending.", L"\u0422\u0440\u0438\u0432\u0430\u0454 \u0440\u043e\u0437\u0432'\u044f\u0437\u0443\u0432\u0430\u043d\u043d\u044f."),
                    Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int answer = ShowMessage(
        MainWindow,
        SelectLanguageText(
            L"Testy regresyjne zwykle trwaj\u0105 d\u0142ugo (a do tego zwykle wymagaj\u0105 sporo danych precalculated/Nalimov na dysku)\n\n"
            L"Wyniki test\u00f3w zostan\u0105 zapisane w pliku RegressionTest.log\n\n"
            L"Czy chcesz tak\u017ce rozwi\u0105za\u0107 wszystkie pozycje lustrzane (poza pozycjami z mo\u017cliwo\u015bci\u0105 roszady) ?",
            L"Regression tests are usually a time-consuming operation (moreover it usually requires quite many precalculated/Nalimov data on disk)\n\n"
            L"Test results will be written to file RegressionTest.log\n\n"
            L"Do you want also to solve all mirror positions (except for positions with castling possibilities) ?",
            L"\u0420\u0435\u0433\u0440\u0435\u0441\u0456\u0439\u043d\u0456 \u0442\u0435\u0441\u0442\u0438 \u0437\u0430\u0437\u0432\u0438\u0447\u0430\u0439 \u0442\u0440\u0438\u0432\u0430\u044e\u0442\u044c \u0434\u043e\u0432\u0433\u043e "
            L"(\u0456 \u0437\u0430\u0437\u0432\u0438\u0447\u0430\u0439 \u043f\u043e\u0442\u0440\u0435\u0431\u0443\u044e\u0442\u044c \u0431\u0430\u0433\u0430\u0442\u043e \u0434\u0430\u043d\u0438\u0445 precalculated/Nalimov \u043d\u0430 \u0434\u0438\u0441\u043a\u0443)\n\n"
            L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442\u0438 \u0431\u0443\u0434\u0435 \u0437\u0430\u043f\u0438\u0441\u0430\u043d\u043e \u0443 \u0444\u0430\u0439\u043b RegressionTest.log\n\n"
            L"\u0420\u043e\u0437\u0432'\u044f\u0437\u0430\u0442\u0438 \u0442\u0430\u043a\u043e\u0436 \u0443\u0441\u0456 \u0434\u0437\u0435\u0440\u043a\u0430\u043b\u044c\u043d\u0456 \u043f\u043e\u0437\u0438\u0446\u0456\u0457 (\u043a\u0440\u0456\u043c \u043f\u043e\u0437\u0438\u0446\u0456\u0439 \u0437 \u043c\u043e\u0436\u043b\u0438\u0432\u0456\u0441\u0442\u044e \u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0438) ?"),
        Tr(TMsg::CaptionQuestion), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO) return;
    JoinRegressionTestThread();
    RotateRegressionTestLog(LogFolder());
    RegressionTestRunning = true;
    const bool bMirrors = answer == IDYES;
    const bool bQuick = context.id == CMD_QUICK_REGRESSION_TEST;
    // Busy from the start: a close or a second start right after this sees the test.
    RegressionTestThreadBusy = true;
    TestThread = std::make_unique<TPlatformThread>();
    if (!TestThread->Start([bMirrors, bQuick] { RegressionTestThreadProc(bMirrors, bQuick); }, 1u << 20, TThreadPriority::Normal)) {
        TestThread.reset();
        RegressionTestRunning = false;
        RegressionTestThreadBusy = false;
    }
    UpdateMenusAndTooltips();
}
