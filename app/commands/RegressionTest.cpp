#include "app/commands/RegressionTest.h"

#include <windows.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/board/BoardCommands.h"
#include "app/model/BoardTransforms.h"
#include "app/model/PastedText.h"
#include "app/model/VariantMatching.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNavigation.h"
#include "app/program/ProblemFileLogic.h"
#include "app/program/RegressionTestLog.h"
#include "platform/Files.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "core/MoveText.h"
#include "problems/ProblemContext.h"
#include "problems/Variants.h"
#include "search/boardmeasures/EngineSupport.h"
#include "platform/EngineSettings.h"
#include "globalregister/GlobalRegister.h"
#include "solving/run/StartPositionLookup.h"
#include "tablebase/TablebaseLookup.h"
#include "temporaryregister/TemporaryRegister.h"
#include "solving/control/SolvingControl.h"
#include "solving/analysis/TemporaryRegisterExchange.h"
#include "solving/control/SolvingWindow.h"

namespace {

// The solving-time budget of a quick test: the solve's own time watcher stops a run that searches longer.
constexpr u32 kQuickRunBudgetSeconds = 64;

std::unique_ptr<TPlatformThread> TestThread;

// The report of the run the test waits for, handed over by the GUI thread.
std::mutex ReportLock;
std::optional<TSolveReport> ArrivedReport;

std::filesystem::path LogFolder() { return GetProgramFolder(); }

// A line that the log cannot take is lost without a report.
void AppendRegressionTestLog(const std::string& text) { (void)AppendRegressionTestLine(LogFolder(), text); }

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

// The problems of the open file in the order the test runs them: the order the file gave them, which a file
// edited by hand need not keep by number.
std::vector<i32> OpenProblemIds() { return ListProblemIdsInFileOrder(TheOpenFile.Problems); }

TProblemContext* FindOpenProblem(i32 id)
{
    const auto found = TheOpenFile.Problems.find(id);
    return found == TheOpenFile.Problems.end() ? nullptr : found->second.get();
}

// What a run needs to know of its problem, copied on the GUI thread.
struct TRunSetup {
    bool bStarted = false;
    bool bAllSolutions = false;
    // The problem's ALLSOLUTIONS mark, taken off for a run of one solution and put back by FinishRun.
    bool bAllSolutionsMarkTaken = false;
    TRegressionRun Line;
    u16 OptionFlags = 0;
    u16 GuiCheckCount = 1;
    // What the mirrored run changes on the problem, put back by FinishRun: the description and the main
    // variant (under its name) as they were before.
    std::wstring Description;
    std::wstring MainVariantName;
    std::optional<TVariant> MainVariant;
};

void MirrorMoves(std::vector<TMove>& moves)
{
    for (TMove& move : moves) {
        move.From = MirrorSquareOnRank(move.From);
        move.To = MirrorSquareOnRank(move.To);
    }
}

// Mirrors the start board; false (the board as it was) when a side could castle, or when the mirrored
// position is refused. The test's question promises to solve the mirror positions "except for positions
// with castling possibilities": the mirror of a castling right is no castling right (king and rook leave
// their castling squares), so such a mirror would be another problem: its line, compared with the mirrored
// expected answer, would report a failure or a pass for a position that is not the problem's mirror, a wrong
// test result.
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

// GUI thread: the problem becomes the current one at its start position, its moves taken back and its redo
// list emptied; false when it cannot be shown. A position that showing it refuses is told as the window tells
// any failed command, and the problem is not solved.
bool ShowProblemAtStart(i32 id)
{
    if (!RegressionTestRunning || !FindOpenProblem(id)) return false;
    try {
        NavigateToProblem(id, true, true, true);
    } catch (...) {
        ShowCurrentExceptionAsCommandError();
        return false;
    }
    if (!CurrentProblem || CurrentProblem->Id != id || !CurrentProblem->StartBoard) return false;
    TakeBackAllMoves(true, true);
    return true;
}

// GUI thread: the problem, shown at its start position, is mirrored for the mirrored run, and its solve is
// started.
TRunSetup StartRun(i32 id, bool bMirrored, bool bAllSolutions)
{
    TRunSetup setup;
    setup.bAllSolutions = bAllSolutions;
    if (!ShowProblemAtStart(id)) return setup;
    TProblemContext* problem = CurrentProblem;
    TRegressionRun& line = setup.Line;
    line.ProblemId = id;
    line.bMirrored = bMirrored;
    line.bHasExpected = (problem->OptionFlags & PO_ANSWER) != 0;
    line.Expected = problem->ExpectedKeyMoves;
    line.bExpectedSortWhiteMoves = (problem->OptionFlags & PO_EXPECTEDSORTWHITEMOVES) != 0;
    line.bExpectedSortWhiteMovesOnly = (problem->OptionFlags & PO_EXPECTEDSORTWHITEMOVESONLY) != 0;
    // A mark left by a solve before the test must not fail this run's order check.
    problem->ExpectedSortWhiteMovesFlag = 0;
    setup.Description = problem->Description;
    if (bMirrored) {
        if (!MirrorForRun(*problem->StartBoard)) return setup;
        MirrorMoves(problem->ExpectedKeyMoves);
        MirrorMoves(line.Expected);
        // The main variant is mirrored before the solve starts, not after: the solve reads it (its first
        // moves become the sort indications), and a mirror made while it runs would race with that read
        // and hand the mirrored board the unmirrored moves. A copy is kept for the end of the run, since
        // a variant that castles is cut where it castles when it is mirrored.
        if (const TVariant* main = FindMainVariant(*problem)) {
            setup.MainVariantName = GetLocalMainVariantName();
            setup.MainVariant = *main;
            MirrorSolutionList(problem->Variants[setup.MainVariantName]);
        }
        problem->Mirrored = 1;
        problem->MirroredCheck = 1;
        problem->Description = L"Mirror: " + setup.Description;
        InvalidateMainWindow();
    }
    if (const TVariant* main = FindMainVariant(*problem)) {
        line.bHasMainVariant = true;
        for (const TVariantMove& move : main->Moves) line.MainVariant.push_back(move.Move);
    }
    for (int square = 0; square < 64; ++square) line.StartFields[square] = problem->StartBoard->Fields[square];
    {
        std::lock_guard<std::mutex> guard(ReportLock);
        ArrivedReport.reset();
    }
    // A requirement that failed runs a problem marked ALLSOLUTIONS for one solution: the run turns every solve of
    // a marked problem into one for all solutions, so the mark is off for this run.
    if (!bAllSolutions && (problem->OptionFlags & PO_ALLSOLUTIONS)) {
        problem->OptionFlags = (u16)(problem->OptionFlags & ~PO_ALLSOLUTIONS);
        setup.bAllSolutionsMarkTaken = true;
    }
    setup.bStarted = StartSolving(bAllSolutions);
    setup.OptionFlags = problem->OptionFlags;
    setup.GuiCheckCount = problem->GuiCheckCount;
    line.SolvingMode = problem->SolvingMode;
    line.Threads = problem->Threads;
    return setup;
}

// GUI thread: the problem as it was before the run, and its registers emptied for the next one.
bool FinishRun(i32 id, bool bMirrored, const TRunSetup& setup)
{
    TProblemContext* problem = FindOpenProblem(id);
    if (!problem) return true;
    if (CurrentProblem == problem) TakeBackAllMoves(true, true);
    if (bMirrored && problem->MirroredCheck && problem->StartBoard) {
        if (setup.MainVariant) {
            const auto found = problem->Variants.find(setup.MainVariantName);
            if (found != problem->Variants.end()) found->second = *setup.MainVariant;
        }
        try {
            MirrorFiles(*problem->StartBoard);
        } catch (...) {
            // The board was accepted unmirrored: mirrored back it is that board again.
        }
        MirrorMoves(problem->ExpectedKeyMoves);
        problem->Description = setup.Description;
        problem->Mirrored = 0;
        problem->MirroredCheck = 0;
    }
    if (setup.bAllSolutionsMarkTaken) problem->OptionFlags = (u16)(problem->OptionFlags | PO_ALLSOLUTIONS);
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

bool IsSameVariantMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & 0x1F) == (b.Promotion & 0x1F);
}

// The texts of the moves a GUI check compares, on the displayed board: the figure on the from square of the
// board's parent and the capture form when the parent had a figure on the to square; the played move also in
// the capture form when a pawn changed file (en passant). A board without a parent gives the figure on its to
// square and no capture form.
std::string CheckMoveText(const TChessboard& shown, const TMove& move, bool bPlayed)
{
    char buffer[16] = {};
    if (move.From > 63 || move.To > 63) {
        Move2String(move, buffer, FT_PAWN, false);
        return buffer;
    }
    const TChessboard* parent = shown.Parent;
    const u8 figure = parent ? parent->Fields[move.From] : shown.Fields[move.To];
    const bool bPawnChangedFile = FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To);
    const bool bCapture = parent && (parent->Fields[move.To] != 0 || (bPlayed && bPawnChangedFile));
    Move2String(move, buffer, figure, bCapture);
    return buffer;
}

// GUI thread: the current problem's displayed board when it is the run's problem.
struct TShownMove {
    bool bOk = false;
    TMove Last{};
    std::string ExpectedText, FoundText;
};

// Waits until the analysis just started has ended and its move is on the board; false when the test stopped
// or the program closes. The counts alone read idle too early: the analysis leaves them before its thread
// presents the move, and a comparison in that gap would meet the board's previous last move.
bool WaitUntilSettled(i32 id)
{
    for (;;) {
        bool bSettled = false;
        if (!RunOnGuiThread([id] { return IsSolvingSettled(id); }, bSettled)) return false;
        if (bSettled) break;
        if (ShutdownRequested) return false;
        Sleep(20);
    }
    return RegressionTestRunning.load();
}

// GUI thread: whether the run's problem is shown with a move played on its board.
bool DisplayedBoardHasParent(i32 id)
{
    return CurrentProblem && CurrentProblem->Id == id && DisplayedChessboard && DisplayedChessboard->Parent;
}

// One step of the GUI checks: while a move has been played on the displayed board, the solve command on the
// displayed position starts the analysis that the side to move calls for (best defence with Black to move,
// continuation with White to move), which presents its move; the board's last move is then compared with the
// variant's, also when the analysis did not start (the board's last move then is the one before). False when
// the checks cannot go on (the test stopped, the problem is no longer shown, or no move has been played on
// its board); a differing move is logged and the checks go on, so that the later steps log too.
bool RunGuiCheckStep(i32 id, TGuiCheckKind kind, const TMove& expected, bool bAllSolutions)
{
    // The thread of the run (or of the step before) may still be ending: the start waits for it.
    enum : int { NoMovePlayed, Refused, Started, ThreadStillEnding };
    int start = ThreadStillEnding;
    for (int tries = 0; start == ThreadStillEnding && tries < 500 && RegressionTestRunning; ++tries) {
        if (tries) Sleep(20);
        if (!RunOnGuiThread([id, bAllSolutions] {
                if (!DisplayedBoardHasParent(id)) return (int)NoMovePlayed;
                if (IsSolveThreadAlive(id)) return (int)ThreadStillEnding;
                return StartSolving(bAllSolutions) ? (int)Started : (int)Refused;
            }, start))
            return false;
    }
    if (start == NoMovePlayed || !RegressionTestRunning) return false;
    if (start == Started && !WaitUntilSettled(id)) return false;
    TShownMove shown;
    RunOnGuiThread([id, expected] {
        TShownMove m;
        if (!CurrentProblem || CurrentProblem->Id != id || !DisplayedChessboard) return m;
        m.bOk = true;
        m.Last = DisplayedChessboard->LastMove;
        m.ExpectedText = CheckMoveText(*DisplayedChessboard, expected, false);
        m.FoundText = CheckMoveText(*DisplayedChessboard, m.Last, true);
        return m;
    }, shown);
    if (!RegressionTestRunning || !shown.bOk) return false;
    if (IsSameVariantMove(shown.Last, expected)) return true;
    AppendRegressionTestLog(FormatGuiCheckFailure(kind, shown.ExpectedText, shown.FoundText));
    return true;
}

// The GUI checks of a run: they start from the key move the solve presented on the displayed board; a run
// without a move on the board (no key found) has none.
void RunGuiChecks(i32 id, const TRunSetup& setup)
{
    const std::vector<TMove>& v = setup.Line.MainVariant;
    const std::vector<TGuiCheckStep> plan = PlanGuiChecks(setup.OptionFlags, setup.GuiCheckCount, v.size());
    if (plan.empty() || !RegressionTestRunning) return;
    for (const TGuiCheckStep& step : plan) {
        if (!RegressionTestRunning) return;
        if (!RunGuiCheckStep(id, step.Kind, v[step.VariantIndex], setup.bAllSolutions)) return;
    }
}

void RunProblem(i32 id, bool bMirrored, bool bQuick, bool bAllSolutions)
{
    TRunSetup setup;
    if (!RunOnGuiThread([id, bMirrored, bAllSolutions] { return StartRun(id, bMirrored, bAllSolutions); }, setup)) setup.bStarted = false;
    bool bBudgetHit = false;
    std::optional<TSolveReport> report;
    (void)bQuick;
    if (setup.bStarted) report = WaitForReport(id, 0, bBudgetHit);
    if (report) bBudgetHit = report->bTimeBudgetHit;
    if (report && RegressionTestRunning) {
        TRegressionRun& line = setup.Line;
        line.ElapsedMs = (long long)report->ElapsedMs;
        line.KeyMoves = report->KeyMoves;
        // The run decides its mode and its thread count itself (the problem's mark, a THREADS value, the
        // engine's proposal that a batch takes): the line names them as the run used them, once it has ended.
        std::pair<u8, u8> used{(u8)line.SolvingMode, (u8)line.Threads};
        RunOnGuiThread([id, used] {
            const TProblemContext* problem = FindOpenProblem(id);
            return problem ? std::make_pair(problem->SolvingMode, problem->GetThreadSetting()) : used;
        }, used);
        line.SolvingMode = used.first;
        line.Threads = used.second;
        RunOnGuiThread([id] {
            TProblemContext* problem = FindOpenProblem(id);
            return problem ? CheckExpectedSortWhiteMoves(*problem) : std::string();
        }, line.SortCheckText);
        // A solve that ended in an error has no result to compare and writes no line: its error box tells it.
        if (!report->bError) AppendRegressionTestLog(FormatRegressionTestLine(line));
        if (bBudgetHit) AppendRegressionTestLog("Solving time limit hit: " + std::to_string(EngineSettings.SolvingTimeBudgetSeconds.load()) + " seconds\n");
        // Also a run that the time budget stopped is checked: its presented key stands on the board. A stop of
        // the test itself ends the checks before their first step.
        if (!report->bError && WaitUntilSettled(id)) RunGuiChecks(id, setup);
    }
    while (!IsEverythingIdle() && !ShutdownRequested) Sleep(100);
    bool bDone = false;
    RunOnGuiThread([id, bMirrored, setup] { return FinishRun(id, bMirrored, setup); }, bDone);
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

// RequiresSyzygy and AllSolutionsRequiresSyzygy: the cache is read once the look-ups in flight (of the runs
// before) have ended, so that an answer on its way counts. False when the test was stopped meanwhile.
bool ApplyTablebaseRequirementOf(i32 id, TRunRequirements& requirements)
{
    u16 flags = 0;
    if (!RunOnGuiThread([id] {
            const TProblemContext* problem = FindOpenProblem(id);
            return problem ? problem->OptionFlags : (u16)0;
        }, flags))
        return false;
    if (!(flags & (PO_REQUIRESSYZYGY | PO_ALLSOLUTIONSREQUIRESSYZYGY))) return true;
    // The problem becomes the current one at its start position: showing it fills the answer cache from the
    // problem's cache file and asks the tablebase about the position shown, whose answer the wait below
    // lets arrive.
    bool bShown = false;
    if (!RunOnGuiThread([id] { return ShowProblemAtStart(id); }, bShown)) return false;
    while (TablebaseRequestsInFlight.load() > 0) {
        if (!RegressionTestRunning) return false;
        SleepMilliseconds(50);
    }
    bool bAtHand = false;
    if (!RunOnGuiThread([id] {
            const TProblemContext* problem = FindOpenProblem(id);
            return problem && IsTablebaseAnswerAtHand(*problem);
        }, bAtHand))
        return false;
    ApplyTablebaseRequirement(requirements, flags, bAtHand);
    return true;
}

// Clears the test's flags however its thread leaves (an exception the platform's thread swallows included):
// a flag left set would make every later close wait for a thread that is gone.
class TRegressionTestFlagsGuard {
public:
    TRegressionTestFlagsGuard() { RegressionTestThreadBusy = true; }
    ~TRegressionTestFlagsGuard()
    {
        RegressionTestRunning = false;
        RegressionTestThreadBusy = false;
    }
    TRegressionTestFlagsGuard(const TRegressionTestFlagsGuard&) = delete;
    TRegressionTestFlagsGuard& operator=(const TRegressionTestFlagsGuard&) = delete;
};

void RegressionTestThreadProc(bool bMirrorRuns, bool bQuick)
{
    const TRegressionTestFlagsGuard flags;
    // A quick test limits every run through the solving-time budget; the budget before it comes back at the end.
    struct TBudgetScope {
        u32 Saved = EngineSettings.SolvingTimeBudgetSeconds.load();
        explicit TBudgetScope(bool bOn)
        {
            if (bOn) EngineSettings.SolvingTimeBudgetSeconds = kQuickRunBudgetSeconds;
        }
        ~TBudgetScope() { EngineSettings.SolvingTimeBudgetSeconds = Saved; }
    } budget(bQuick);
    std::vector<i32> ids;
    if (RunOnGuiThread([] { return OpenProblemIds(); }, ids)) {
        for (i32 id : ids) {
            if (!RegressionTestRunning) break;
            // The problem as the checks read it. The checks themselves load the data they ask for, on this
            // thread: on the window's thread the window would stop answering while a table loads. The problem
            // stays: the file is not replaced while the test runs (opening, merging and reloading a file all
            // wait for the test's end).
            std::pair<const TProblemContext*, bool> found{nullptr, false};
            if (!RunOnGuiThread([id] {
                    const TProblemContext* problem = FindOpenProblem(id);
                    return std::make_pair(problem, problem && (problem->OptionFlags & PO_ALLSOLUTIONS) != 0);
                }, found))
                break;
            const auto [problem, bAllSolutions] = found;
            if (!problem) continue;
            const bool bRequiresMet = CheckRequiresClause(*problem);
            // The all-solutions data are asked for only for a problem that is to be solved for all solutions.
            const bool bAllSolutionsRequiresMet = !bRequiresMet || !bAllSolutions || CheckAllSolutionsRequiresClause(*problem);
            TRunRequirements requirements = DecideRunRequirements(bRequiresMet, bAllSolutions, bAllSolutionsRequiresMet);
            // Each requirement line is appended as soon as it is decided, before the tablebase check waits.
            for (const std::string& line : requirements.Lines) AppendRegressionTestLog(line);
            requirements.Lines.clear();
            if (!requirements.bSkip && !ApplyTablebaseRequirementOf(id, requirements)) break;
            for (const std::string& line : requirements.Lines) AppendRegressionTestLog(line);
            for (int run = 0; run < (bMirrorRuns ? 2 : 1) && !requirements.bSkip; ++run) {
                if (!RegressionTestRunning) break;
                const bool bMirrored = run == 1;
                // Every run first shows its problem at the start position, also one that is skipped next.
                bool bShown = false;
                if (!RunOnGuiThread([id] { return ShowProblemAtStart(id); }, bShown)) break;
                if (bShown && RunTakesPlace(id, bMirrored)) RunProblem(id, bMirrored, bQuick, requirements.bAllSolutions);
            }
            if (!RegressionTestRunning) break;
        }
    }
    RegressionTestRunning = false;
    PostToGuiThread([] {
        UpdateMenusAndTooltips();
        InvalidateMainWindow();
    });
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

bool JoinRegressionTestThread(unsigned timeoutMs)
{
    if (!TestThread) return true;
    const ULONGLONG start = GetTickCount64();
    while (!TestThread->Join(20)) {
        if (GetTickCount64() - start >= timeoutMs) return false;
        PumpMainWindowMessages();
    }
    TestThread.reset();
    // The thread has ended, however it ended: nothing is busy any more.
    RegressionTestThreadBusy = false;
    return true;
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
    // A log that cannot be renamed stays, and the new lines follow its old ones.
    (void)RotateRegressionTestLog(LogFolder());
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
