#include "solving/control/SolvingControl.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>

#include "core/ChessException.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/System.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/ProgressCallback.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/BestDefenceAnalysis.h"
#include "solving/analysis/ContinuationAnalysis.h"
#include "solving/analysis/ThreatSearch.h"
#include "solving/run/PositionSolve.h"
#include "solving/run/RunProblemSolve.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/results/StoredResults.h"
#include "solving/run/HeuristicsPrompt.h"
#include "solving/tools/ComputerMove.h"
#include "core/MoveText.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "solving/progress/SolvingClock.h"

namespace {

// The window's table and the generation live with the solving layer's state, which the analyses read too.
TSolvingWindowHooks& Hooks = InstalledSolvingWindowHooks;

// Solve threads by problem id. Only the GUI thread adds, joins and removes entries; a thread that is still
// listed keeps its problem from a second start. An entry outlives its thread until it is reaped, and a problem
// may be freed once its thread has ended: the entry goes with the problem (ForgetSolveThreadsOfProblem), so
// that no entry ever names a problem that is gone. Problem is null only for a thread that still ran when its
// problem was freed (it was stopped first, and is never touched again).
struct TSolveThreadEntry {
    std::unique_ptr<TPlatformThread> Thread;
    TProblemContext* Problem = nullptr;
};
std::map<int32_t, TSolveThreadEntry> SolveThreads;
// Cleared when SolveThreads is destroyed at the process's end: a problem freed after that (a static one) has no
// entry to forget.
std::atomic<bool> bRegistryAlive{true};
struct TRegistryEndMark {
    ~TRegistryEndMark() { bRegistryAlive = false; }
} RegistryEndMark;
// The thread that installed the window's hooks: the one that owns SolveThreads.
std::atomic<u64> RegistryThreadId{0};
// How long the release of a problem waits for a thread that still works on it.
constexpr u32 kProblemReleaseWaitMs = 3000;
std::atomic<u32>& Generation = SolveGeneration;
// Solve threads between their start and their report; SolveRunning says whether there is any.
std::atomic<int> RunningSolveThreads{0};
// Set while the window closes: no solve, analysis or computer move starts any more.
std::atomic<bool> bNewSolvesRefused{false};

// Set on the threads this control starts: the generation they were started in, and a start of the next solve
// of the main-variant play that the thread asked for (StartSolving called on it) and the GUI thread makes
// once the thread has ended.
thread_local bool bOnSolveWorker = false;
thread_local u32 WorkerGeneration = 0;
thread_local bool bNextStartRequested = false;

// The result text an analysis showed, as its report gave it (the program log's line), and its moves.
struct TAnalysisResult {
    std::wstring Text;
    std::vector<TMove> Moves;
};
// Only a pointer is thread-local; the result lives in the thread's worker mark, on its stack. A thread-local
// object with a destructor must not be: mingw-w64's runtime frees the thread's storage of it before it runs
// the destructor, which then faults as the thread ends and leaves the runtime's lock of thread-exit
// destructors taken, so that the program hangs in its own exit (tests/gui/ThreadExitDestructors.cmake).
thread_local TAnalysisResult* AnalysisResult = nullptr;

class TSolveWorkerMark {
public:
    explicit TSolveWorkerMark(u32 generation)
    {
        bOnSolveWorker = true;
        WorkerGeneration = generation;
        bNextStartRequested = false;
        AnalysisResult = &m_Result;
    }
    ~TSolveWorkerMark()
    {
        AnalysisResult = nullptr;
        bOnSolveWorker = false;
    }
    TSolveWorkerMark(const TSolveWorkerMark&) = delete;
    TSolveWorkerMark& operator=(const TSolveWorkerMark&) = delete;

    const TAnalysisResult& Result() const { return m_Result; }

private:
    TAnalysisResult m_Result;
};

// An analysis's report hook runs on the analysis's thread; elsewhere there is no result to keep.
void KeepAnalysisText(const std::wstring& text)
{
    if (AnalysisResult) AnalysisResult->Text = text;
}
void KeepAnalysisMoves(const std::vector<TMove>& moves)
{
    if (AnalysisResult) AnalysisResult->Moves = moves;
}

u32 CallersGeneration() { return bOnSolveWorker ? WorkerGeneration : Generation.load(); }

TProblemContext* CurrentProblemOrNull() { return Hooks.GetCurrentProblem ? Hooks.GetCurrentProblem() : nullptr; }
void Repaint()
{
    if (Hooks.Repaint) Hooks.Repaint();
}
void RefreshMenus()
{
    if (Hooks.RefreshMenus) Hooks.RefreshMenus();
}
void BusyIndicator(int8_t mode)
{
    if (Hooks.SetBusyIndicator) Hooks.SetBusyIndicator(mode);
}
void ClockTimer(int32_t problemId, bool bOn)
{
    bClockRunning = bOn ? 1 : 0;
    if (Hooks.SetClockTimer) Hooks.SetClockTimer(problemId, bOn);
}

void CancelQuestions()
{
    if (Hooks.CancelSolveQuestions) Hooks.CancelSolveQuestions();
}

// Waits for the problem's thread to end and forgets it.
void JoinSolveThread(int32_t problemId)
{
    const auto found = SolveThreads.find(problemId);
    if (found == SolveThreads.end()) return;
    found->second.Thread->Join();
    SolveThreads.erase(found);
}

// A problem is being freed: the registry forgets its threads. One that has ended goes at once; one that still
// runs (no window command frees a problem being solved, so only a thread in its last steps) is stopped and
// waited for, within a bound, and then is never touched again whatever it does.
void ForgetSolveThreadsOfProblem(TProblemContext& problem)
{
    if (!bRegistryAlive.load() || GetOwnThreadId() != RegistryThreadId.load()) return;
    for (auto it = SolveThreads.begin(); it != SolveThreads.end();) {
        TSolveThreadEntry& entry = it->second;
        if (entry.Problem != &problem) {
            ++it;
            continue;
        }
        if (!entry.Thread->Join(0)) {
            problem.SolveState.StopAllThreads();
            if (!entry.Thread->Join(kProblemReleaseWaitMs)) {
                entry.Problem = nullptr;
                ++it;
                continue;
            }
        }
        it = SolveThreads.erase(it);
    }
}

// Forgets the threads that have ended; true when the problem's thread still runs.
bool ReapSolveThread(int32_t problemId)
{
    const auto found = SolveThreads.find(problemId);
    if (found == SolveThreads.end()) return false;
    if (!found->second.Thread->Join(0)) return true;
    SolveThreads.erase(found);
    return false;
}

// How long a start waits for the problem's last thread to end: it presents its key, two pauses of 800 ms.
constexpr u32 kEndingThreadWaitMs = 3000;

// GUI thread: waits until the problem's thread has ended, the window's messages answered meanwhile (the thread
// plays its key through them); false after timeoutMs, or when the program is quitting.
bool WaitForEndOfSolveThread(int32_t problemId, u32 timeoutMs)
{
    const u64 start = GetTickCountMs();
    while (ReapSolveThread(problemId)) {
        if (GetTickCountMs() - start >= timeoutMs || !Hooks.PumpMessages || !Hooks.PumpMessages()) return false;
        SleepMilliseconds(5);
    }
    return true;
}

std::wstring ExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ChessException& e) {
        return AnsiToWide(e.Message);
    } catch (const std::string& text) {
        return AnsiToWide(text);
    } catch (const std::wstring& text) {
        return text;
    } catch (const std::bad_alloc&) {
        return SelectLanguageText(L"Brak pami\u0119ci", L"Out of memory", L"\u041d\u0435\u0434\u043e\u0441\u0442\u0430\u0442\u043d\u044c\u043e \u043f\u0430\u043c'\u044f\u0442\u0456");
    } catch (const std::exception& e) {
        return AnsiToWide(e.what());
    } catch (...) {
        return SelectLanguageText(L"Nieznany b\u0142\u0105d", L"Unknown error", L"\u041d\u0435\u0432\u0456\u0434\u043e\u043c\u0430 \u043f\u043e\u043c\u0438\u043b\u043a\u0430");
    }
}

// The kind of mate a key move gives (0 when it does not mate or the window cannot tell).
u8 GetKeyMoveMateKind(const TChessboard& board, const TMove& move)
{
    if (!Hooks.GetMateKind) return 0;
    // A board with no ply left has no room for the move: its copy's count of plies left would wrap round from 0
    // to 65535 (a corrupted board, which reads as one with 65535 plies still to search). No move is made then;
    // such a board has no key move within the stipulation to be a mate.
    if (board.PliesLeft == 0) return 0;
    TChessboard child = board;
    child.Parent = const_cast<TChessboard*>(&board);
    TMove made = move;
    const bool bMade = board.PliesLeft == 1 ? child.MakeWhiteMoveCheckedForGUI(&made) : child.MakeWhiteMoveForGUI(&made);
    return bMade ? Hooks.GetMateKind(child, true) : 0;
}

// "; threat: Qh5 (#2)" after the first key move, when Black could pass; empty when there is none.
std::wstring KeyMoveThreatText(const TChessboard& startPosition, const TMove& key)
{
    // The search plays on a copy: the problem's start board stays as the run left it.
    TChessboard start = startPosition;
    TShortestMateMap threats;
    std::wstring text;
    if (FindThreatAfterWhiteMove(start, key, threats) != 0) AppendThreatText(text, threats, true);
    return text;
}

// The report of a result read from the stored results: the keys, when and by which revision they were found,
// and the threat.
std::wstring ReportStoredResult(const std::vector<TMove>& keyMoves, const TStoredResultInfo& info, const std::wstring& threat,
                                const TChessboard& startPosition)
{
    return FormatKeyMovesText(startPosition, keyMoves, nullptr) + FormatStoredResultStamp(info.Date, info.Time, info.Revision) + threat;
}

// bShown: the problem is still the one the window shows. One the user has left is reported by the completion
// box, which names the keys alone, so its threat is not searched.
std::wstring BuildResultText(const TProblemContext& problem, const TChessboard& startPosition, const TSolveResult& result,
                             const TRunOutcome& outcome, bool bShown)
{
    std::wstring threat;
    // The threat search plays on the problem's boards: only once the run has let go of them. A stopped run with
    // keys gets it too (its short threat tests do not wait on the stop). The regression test's runs have none:
    // their result is the keys and the time. A failure of the search is the solve's error, shown as any other:
    // dropped, it would leave a report that reads as complete and says nothing of the threat it lost.
    const bool bBatch = Hooks.IsBatchMode && Hooks.IsBatchMode();
    if (bShown && !result.KeyMoves.empty() && problem.Type == PT_MATE && !bBatch)
        threat = KeyMoveThreatText(startPosition, result.KeyMoves[0]);
    if (outcome.bFromStoredResult) return ReportStoredResult(result.KeyMoves, outcome.Stored, threat, startPosition);
    std::vector<u8> kinds;
    for (const TMove& key : result.KeyMoves) kinds.push_back(GetKeyMoveMateKind(startPosition, key));
    return FormatKeyMovesText(startPosition, result.KeyMoves, &kinds) + L" (" + AnsiToWide(FormatSolveTimeText(outcome.ElapsedMs)) +
           L" sec.)" + threat;
}

void SolutionFoundForWindow(u32 move, const char* text, u32 problemId, const wchar_t*)
{
    TMove m{(u8)(move & 0xFF), (u8)((move >> 8) & 0xFF), (u8)((move >> 16) & 0xFF), (u8)(move >> 24)};
    // The panel shows the text at its next progress update.
    AddSolutionFoundSoFar((int)problemId, &m, text, false);
}

void StartSolvingFromPlay(int32_t problemId, u32 generation);
bool StartSolvingNow(bool bAllSolutions);

// Set while a start empties the problem's temporary register before its solve.
class TRegisterClearingMark {
public:
    TRegisterClearingMark() { TemporaryRegisterClearing = 1; }
    ~TRegisterClearingMark() { TemporaryRegisterClearing = 0; }
    TRegisterClearingMark(const TRegisterClearingMark&) = delete;
    TRegisterClearingMark& operator=(const TRegisterClearingMark&) = delete;
};

// A paused presentation of a variant runs on; false when none was paused.
bool ResumePausedPresentation()
{
    uint8_t paused = 2;
    return VariantAnimationState.compare_exchange_strong(paused, 1);
}

// The end of every thread this control starts: the start of the next solve of the main-variant play that the
// thread asked for is made by the GUI thread, once this thread has ended.
void HandOverNextStart(int32_t problemId, u32 generation)
{
    if (!bNextStartRequested) return;
    bNextStartRequested = false;
    if (Hooks.PostToGuiThread) Hooks.PostToGuiThread([problemId, generation] { StartSolvingFromPlay(problemId, generation); });
}

// A warning of the run, shown by the window while the run goes on. The box is not held open on the solve
// thread: the run would wait on the user's answer with nothing searched, while a stop or the closing of the
// window waits on the gui thread for the run to end (its idle flag); a box owned by the main window then
// could not be answered, and the stop would not land within 100 ms. The run goes on without a mailbox as soon
// as the warning is posted, which is what the warning tells.
void WarnOfRun(const std::wstring& text)
{
    PostMessageBoxToWindow(text, Tr(TMsg::CaptionWarning), TMessageBoxKind::Information);
}

// The program log's line of a solve or analysis that ended, written on its own thread: "Engine stopped: " when
// it was stopped, else "Engine has completed: ", and the result text the status line shows.
// The program log's table of lines has the "Engine stopped" line for every stopped solve, and the log's table
// is what decides what the log holds, so a stopped solve gets its line here, where the solve thread would
// otherwise write none for a run stopped before it found a key: also one stopped before it found any key and
// one that the closing of the program or another file
// stopped (the window, which otherwise writes the line from the report, takes no report once the program
// closes or the file's solves were stopped), so that the log shows every solve that ran.
void WriteEndOfSolveLogLine(TSolveReport& report, const std::string& placement, int plies)
{
    WriteProgramLogLine(
        FormatProblemLogLine(placement, plies, SolveLogFormat(report.bStopped), WideToAnsi(report.ResultText).c_str(), report.bAllSolutions)
            .c_str());
    report.bLogLineWritten = true;
}

// The body of one solve thread: the run, then the report to the window. Nothing escapes it.
void SolveThreadProc(TProblemContext* problem, bool bUseStoredResult, TChessboard* later, u32 generation)
{
    const TSolveWorkerMark worker(generation);
    // The main-variant play goes on after this solve only when it was on at the start.
    const bool bPlaying = MainVariantRunState.load() == 1;
    TSolveReport report;
    report.Problem = problem;
    report.ProblemId = problem->Id;
    report.Generation = generation;
    report.bAllSolutions = (problem->SolvingMode & SMF_ALLSOLUTIONS) != 0;
    // The position the log line names: the start position, or the later position solved, with its plies.
    std::string logPlacement;
    int logPlies = 0;
    ++RunningSolveThreads;
    SolveRunning = true;
    try {
        // Every solve of the start position starts with the option's custom scheduler: a run without scheduler
        // levels (a short problem) switches it off for its problem, and a later solve must not inherit that.
        if (!later) {
            problem->CustomScheduler = EngineSettings.CustomScheduler ? 1 : 0;
            // And with the option's multithreading levels: a solve whose engine lowered them (a lone queen's
            // long lines run on one level) would hand its lowered levels on to every later solve, and a change
            // in the options would never reach a problem already open.
            problem->MultithreadingLevels = (u8)EngineSettings.MultithreadingLevels.load();
            // The solving mode (a problem marked ALLSOLUTIONS is solved for all its solutions), the thread count
            // and the levels, before the run takes its mailbox of found keys by that mode. The board it returns
            // is the one the window shows already: a solve of the start position starts only while the start
            // board is shown, and the preparation keeps that board (a new count does not rebuild it).
            problem->PrepareForSolving(0);
        }
        BeginProblemProgress(problem->Id);
        SetProgressCallback(&WindowProgressCallback);
        problem->SolutionFoundCallback = &SolutionFoundForWindow;
        BeginHeuristicsPrompts(*problem);
        SetStatusText(SelectLanguageText(L"Sprawdzanie typu pozycji pocz\u0105tkowej...", L"Initial position type check...",
                                         L"\u041f\u0435\u0440\u0435\u0432\u0456\u0440\u043a\u0430 \u0442\u0438\u043f\u0443 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u043e\u0457 \u043f\u043e\u0437\u0438\u0446\u0456\u0457..."));
        // The panel shows the text at once, with no board (the run has not begun); the window's thread paints
        // it, since a paint from this thread would race the window's own paint and its destruction at close.
        if (Hooks.PostToGuiThread && Hooks.PaintProgressPanelNow) Hooks.PostToGuiThread([] {
            if (Hooks.PaintProgressPanelNow) Hooks.PaintProgressPanelNow();
        });
        else RequestPanelRepaint();
        BusyIndicator(1);
        ResetClockOfProblem(problem->Id);
        ClockTimer(problem->Id, true);
        // The stored results of the start position come with its solved-problem register. A contradiction in
        // its files leaves the records before it; the solve goes on, and the text goes into the program log
        // (this thread has no window to show it in).
        const std::string registerError = TieSolvedProblemRegisterOrMessage(*problem, problem->StartBoard->Fields);
        if (!registerError.empty()) WriteProgramLogLine(registerError.c_str());
        // Key texts are taken on the position as it stands before the engine works on the board.
        const TChessboard startPosition = later ? *later : *problem->StartBoard;
        {
            char placement[128] = {};
            startPosition.WriteFENChars(placement, true, 1);
            logPlacement = placement;
            logPlies = later ? later->PliesLeft : problem->Plies;
        }
        if (later) {
            char placement[128] = {};
            later->WriteFENChars(placement, true, 1);
            report.LaterPlacement = placement;
            report.LaterPlies = later->PliesLeft;
        }
        TSolveResult result;
        TRunRequest request;
        // The engine's question for another thread count: the clock runs on while it is open, and the run takes
        // the question's time off the solve time as dialog time.
        request.AskThreads = Hooks.AskThreadCount;
        request.AskToContinue = Hooks.AskYesNo;
        request.Warn = &WarnOfRun;
        request.bUseStoredResult = bUseStoredResult;
        // The regression test's runs search its mirror-only problems, ask nothing and start each with an
        // empty tablebase cache.
        request.bBatchMode = Hooks.IsBatchMode && Hooks.IsBatchMode();
        // This is the window's solve thread: its progress is the window's to show.
        request.bForWindow = true;
        TRunOutcome outcome;
        try {
            result = later ? RunPositionSolve(*problem, *later, outcome) : RunProblemSolve(*problem, request, outcome);
        } catch (...) {
            ClockTimer(problem->Id, false);
            BusyIndicator(0);
            throw;
        }
        ClockTimer(problem->Id, false);
        BusyIndicator(0);
        report.ElapsedMs = outcome.ElapsedMs;
        // The run decides the mode: a problem marked ALLSOLUTIONS is solved for all its solutions.
        if (!later) report.bAllSolutions = (problem->SolvingMode & SMF_ALLSOLUTIONS) != 0;
        report.bFromStoredResult = outcome.bFromStoredResult;
        report.bTimeBudgetHit = outcome.bTimeBudgetHit;
        report.bStopped = problem->SolveState.StopRequested.load() != 0;
        // A run that every thread was told to leave (the program closing, a file operation) has not shown
        // that there is no solution: it ends like one the user stopped. A stop on a dual always has keys, and
        // the time budget's stop has its own report.
        if (result.KeyMoves.empty() && problem->SolveState.IsStopped() && !outcome.bTimeBudgetHit) report.bStopped = true;
        // What the user chose in the heuristics dialog stands in the start board's search state after the run.
        if (const TPlyStack* stack = problem->StartBoard->PlyStack) {
            report.bRelaxationOff = stack->SearchState.Data.bRelaxationEnabled == 0;
            report.bPass2Skipped = stack->SearchState.Data.FinalPassFlag == 0;
        }
        // First moves left undecided, and no key: the run has not shown that there is no mate, so it is never
        // stored as a result, whatever the window shows of it.
        const bool bUndecided = result.KeyMoves.empty() && !result.UndecidedMoves.empty();
        // The user had the pass without heuristics skipped: the run ended as asked, and the "Not found" box
        // says so with its note on the skipped pass. A skip of single moves that left moves open has no such
        // note, and a skip never reads as "no mate": that run is reported as a stopped one.
        if (bUndecided && !report.bPass2Skipped) report.bStopped = true;
        const bool bNotExact = report.bStopped || bUndecided;
        report.KeyMoves = result.KeyMoves;
        // A result read from the file is not stored again; nor is a run that searched nothing.
        // A failure to store it is the run's error, reported as any other: kept silent, the user would take the
        // result for stored.
        if (!outcome.bFromStoredResult && !outcome.bNotSearched && !later)
            StoreSolveResult(*problem, result.KeyMoves, result.Flag, report.ElapsedMs, bNotExact);
        report.ResultText = BuildResultText(*problem, startPosition, result, outcome, IsProblemCurrent(report.ProblemId));
        report.PlainMovesText = FormatPlainMovesText(startPosition, result.KeyMoves);
    } catch (...) {
        report.bError = true;
        report.ErrorText = ExceptionText(std::current_exception());
    }
    // A run is logged here while its problem is shown. The window logs the end of a problem the user has left,
    // stopped or not, as its completion with the moves found and the problem's description. A stopped run of a
    // left problem that found no key is logged here: the window shows nothing for it (a box would read as a
    // search that proved there is no mate). A stopped run without a key is logged too: the program log's table
    // of lines, which decides what the log holds, gives every stopped solve its line (WriteEndOfSolveLogLine).
    const bool bShown = IsProblemCurrent(report.ProblemId);
    if (!report.bError && !logPlacement.empty() && (bShown || (report.bStopped && report.KeyMoves.empty())))
        WriteEndOfSolveLogLine(report, logPlacement, logPlies);
    // The solve's callbacks go with it. Left in the problem, a later search of it that installs none of its own
    // (the find of problems by their heuristics runs the heuristics choice on each problem, and asks the
    // problem's callback when one is installed) would open the heuristics dialog, or take this solve's
    // remembered answer to it, for a search that is no solve and so report heuristics that no solve of the
    // problem chooses; and its keys would be added to the panel's "Solutions found so far" of a solve that
    // has ended.
    problem->SolutionFoundCallback = nullptr;
    EndHeuristicsPrompts(*problem);
    // Lowered before the key is presented, not at the thread's very end: the presentation waits for the
    // window's thread, and a window that waits for the solves to be idle (opening or reloading a file) would
    // wait for this thread while this thread waits for it, a hang. The presentation that follows is counted
    // by its own mark, which the same waits read.
    if (--RunningSolveThreads == 0) SolveRunning = false;
    // Whoever shows the result, the problem leaves the registry first, so that a new start is accepted.
    MarkProblemSolving(false, report.ProblemId);
    // The first key is played on the board, also in the regression test (with short pauses): presented on the
    // window's board while the problem is shown, after its report; played at once on the problem's own board
    // and redo list when the user has left it, before the completion box that names it. A stopped run's key is
    // presented as well: the stop waited only for the run to end, not for this thread.
    const bool bKeyToPlay = !report.bError && !report.KeyMoves.empty();
    const TChessboard& from = later ? *later : *problem->StartBoard;
    bool bKeyPlayedFirst = false;
    if (bKeyToPlay && !IsProblemCurrent(report.ProblemId)) {
        bKeyPlayedFirst = true;
        try {
            PresentMoveOnDisplayedBoard(*problem, from, report.KeyMoves[0], PresentationDelayMs());
        } catch (...) {
            // The completion box still comes; only the move on the problem's board is missing.
        }
    }
    try {
        if (Hooks.ReportSolveFinished) Hooks.ReportSolveFinished(report);
    } catch (...) {
        // The window could not take the report (out of memory): the registry is right, nothing else is lost.
    }
    // In the main-variant play the next position's analysis follows, 100 ms after the key's presentation. The
    // pause is this thread's own, and the next start is handed to the window's thread, which never waits for it.
    if (bKeyToPlay && !bKeyPlayedFirst) {
        try {
            if (PresentMoveOnDisplayedBoard(*problem, from, report.KeyMoves[0], PresentationDelayMs()) && bPlaying && !report.bStopped &&
                MainVariantRunState.load() == 1 && IsProblemCurrent(report.ProblemId)) {
                SleepMilliseconds(100);
                if (MainVariantRunState.load() == 1 && IsProblemCurrent(report.ProblemId)) StartSolving(false);
            }
        } catch (...) {
            // The play ends here; the solve's report stands.
            bNextStartRequested = false;
        }
    }
    HandOverNextStart(report.ProblemId, generation);
}

// The body of an analysis thread of a later position. The analysis reports its result itself (status text,
// message boxes, the move played); this adds the program log line of the text it shows, and makes sure that
// the problem leaves the registry and that no failure passes unseen.
void AnalysisThreadBody(TProblemContext* problem, TChessboard* board, TSolveReportKind kind, bool bNormalRequest,
                        bool bUseSolvedPositions, u32 generation)
{
    const TSolveWorkerMark worker(generation);
    TSolveReport report;
    report.Problem = problem;
    report.ProblemId = problem->Id;
    report.Generation = generation;
    report.Kind = kind;
    report.bAllSolutions = kind == TSolveReportKind::BestDefence ? !bNormalRequest : (problem->SolvingMode & SMF_ALLSOLUTIONS) != 0;
    try {
        char placement[128] = {};
        board->WriteFENChars(placement, true, 1);
        report.LaterPlacement = placement;
        report.LaterPlies = board->PliesLeft;
        const bool bBatch = Hooks.IsBatchMode && Hooks.IsBatchMode();
        BeginHeuristicsPrompts(*problem);
        if (kind == TSolveReportKind::BestDefence) BlackDefenceThreadProc(problem, board, !bNormalRequest, bUseSolvedPositions, bBatch);
        else WhiteMoveAnalysisThreadProc(problem, board, bBatch);
    } catch (...) {
        // The analyses show the engine's errors themselves; anything that still escapes ends as an error too.
        report.bError = true;
        report.ErrorText = ExceptionText(std::current_exception());
        bNextStartRequested = false;
    }
    EndHeuristicsPrompts(*problem);
    // However the analysis ended, its problem is out of the registry now, so that a new start is accepted (the
    // next start of a play comes only after this thread has ended).
    if (ProblemsBeingSolved.Contains(report.ProblemId)) MarkProblemSolving(false, report.ProblemId);
    report.bStopped = problem->SolveState.StopRequested.load() != 0;
    report.KeyMoves = worker.Result().Moves;
    if (!report.bError && IsProblemCurrent(report.ProblemId))
        report.ResultText = worker.Result().Text.empty() ? GetStatusText() : worker.Result().Text;
    // The log's list of lines names the analyses' ends as it names the solves': the analysis logs the text it
    // showed, stopped or completed.
    if (!report.bError && !report.ResultText.empty()) WriteEndOfSolveLogLine(report, report.LaterPlacement, report.LaterPlies);
    try {
        if (Hooks.ReportSolveFinished) Hooks.ReportSolveFinished(report);
    } catch (...) {
        // The window could not take the report: only the log line is lost.
    }
    HandOverNextStart(report.ProblemId, generation);
}

size_t ThreadStackBytes(u32 plies) { return std::max<size_t>((size_t)plies * 2048, 1u << 20); }

// The plies of the stipulation, an even count lowered by one: the stack of a full solve and of a game's answer
// is sized by them.
u32 StipulationMadeOdd(const TProblemContext& problem) { return problem.Plies == 0 ? 0 : (u32)(problem.Plies + 1) / 2 * 2 - 1; }

void ReportThreadNotStarted(TProblemContext& problem);
bool StartWorkerThread(TProblemContext& problem, u32 plies, std::function<void()> body);

// One computer move of the move-choice game at a time in the whole program.
std::atomic<bool> ComputerMoveBusy{false};

std::string GameMoveText(const TChessboard* before, const TMove& move)
{
    char text[16] = {};
    const u8 figure = before ? before->Fields[move.From] : (u8)FT_PAWN;
    const bool bCapture = before && (before->Fields[move.To] != 0 ||
                                     (FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To)));
    Move2String(move, text, figure, bCapture);
    return text;
}

// The body of the game's thread: the move is chosen on the displayed board (which the user cannot change
// while the problem is being solved) and presented; the problem leaves the registry however the choice ends.
void ComputerMoveThreadProc(TProblemContext* problem, TChessboard* board, u32 generation)
{
    const TSolveWorkerMark worker(generation);
    const i32 id = problem->Id;
    std::optional<TMove> move;
    std::wstring error;
    try {
        // With its heuristics cleared, as before any search of a position: a game's board keeps no heuristics
        // of an earlier solve, and the move choice's short searches must search every reply.
        board->CheckPositionValidity(true);
        move = ChooseComputerMove(*board);
    } catch (...) {
        error = ExceptionText(std::current_exception());
    }
    MarkProblemSolving(false, id);
    RefreshMenus();
    const bool bCurrent = IsProblemCurrent(id);
    const std::wstring idText = std::to_wstring(id);
    if (!error.empty()) {
        PostMessageBoxToWindow(error, TMessageBoxKind::Error);
    } else if (move && bCurrent) {
        PresentMoveOnDisplayedBoard(*problem, *board, *move, PresentationDelayMs());
    } else if (move) {
        PostMessageBoxToWindow(AnsiToWide(GameMoveText(problem->StartBoard, *move)),
                               SelectLanguageText(L"Ruch wykonany na szachownicy zadania nr ", L"Move made on chessboard of problem no ",
                                                  L"\u0425\u0456\u0434 \u0437\u0440\u043e\u0431\u043b\u0435\u043d\u043e \u043d\u0430 \u0448\u0430\u0445\u0456\u0432\u043d\u0438\u0446\u0456 \u0437\u0430\u0434\u0430\u0447\u0456 \u2116 ") + idText,
                               TMessageBoxKind::Information);
    } else if (!bCurrent) {
        PostMessageBoxToWindow(SelectLanguageText(L"Nie znaleziono ruchu na szachownicy zadania nr ", L"No move found on chessboard of problemm no ",
                                                  L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0445\u043e\u0434\u0443 \u043d\u0430 \u0448\u0430\u0445\u0456\u0432\u043d\u0438\u0446\u0456 \u0437\u0430\u0434\u0430\u0447\u0456 \u2116 ") + idText,
                               SelectLanguageText(L"W\u0105tek zako\u0144czy\u0142 prac\u0119.", L"A thread has completed.",
                                                  L"\u041f\u043e\u0442\u0456\u043a \u0437\u0430\u0432\u0435\u0440\u0448\u0438\u0432 \u0440\u043e\u0431\u043e\u0442\u0443."),
                               TMessageBoxKind::Warning);
    }
    // The status names the move, or is emptied, whether or not the problem is still shown. The figure and the
    // capture mark come from the board the move was chosen on. For the problem still shown, that board is the
    // displayed board's parent once the move is presented; for a problem the user left meanwhile, the displayed
    // board is another problem's, whose squares (and whose parent's) say nothing of this move.
    ComputerMoveBusy = false;
    SetStatusText(move ? AnsiToWide(GameMoveText(board, *move)) : std::wstring());
    Repaint();
}

// The game's answer to the user's move; a request while another answer is being chosen does nothing. True when
// the thread that chooses the answer started.
bool StartComputerMove(TProblemContext& problem)
{
    TChessboard* board = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
    // The choice makes every candidate move on the ply stack's snapshots: on a board without a ply stack (or
    // with no board shown) it would follow a null pointer, a crash.
    if (!board || !board->PlyStack || ComputerMoveBusy.exchange(true)) return false;
    // The problem is marked here, before its thread exists, not by the thread: the thread reads the displayed
    // board, which the window lets the user change only while the problem is not being solved. Marked by the
    // thread, a move made or taken back on the board in the gap before the thread runs (a click the window
    // answers meanwhile) would rewrite the ply-stack slot the thread is about to read, and the program would
    // choose its move from a half-changed position, or from one that is not the game's.
    MarkProblemSolving(true, problem.Id);
    SetStatusText(SelectLanguageText(L"...poczekaj...", L"...wait...", L"...\u0447\u0435\u043a\u0430\u0439..."));
    // The strip of the progress panel's text is repainted with its background erased first.
    if (Hooks.InvalidateArea) Hooks.InvalidateArea(55, 470, 640, 500, true);
    else RequestPanelRepaint();
    TProblemContext* target = &problem;
    const u32 generation = Generation.load();
    if (!StartWorkerThread(problem, StipulationMadeOdd(problem), [target, board, generation] { ComputerMoveThreadProc(target, board, generation); })) {
        ComputerMoveBusy = false;
        ReportThreadNotStarted(problem);
        return false;
    }
    return true;
}

bool StartWorkerThread(TProblemContext& problem, u32 plies, std::function<void()> body)
{
    auto thread = std::make_unique<TPlatformThread>();
    // The thread runs at the problem's priority (below normal unless a caller changed it).
    // The size is the stack committed at the start; the reservation behind it is the program's own, or more.
    if (!thread->StartWithCommittedStack(std::move(body), ThreadStackBytes(plies), ThreadPriorityFromLevel(problem.ThreadPriority)))
        return false;
    SolveThreads[problem.Id] = TSolveThreadEntry{std::move(thread), &problem};
    return true;
}

bool StartSolveThread(TProblemContext& problem, bool bUseStoredResult, TChessboard* later)
{
    TProblemContext* target = &problem;
    const u32 generation = Generation.load();
    return StartWorkerThread(problem, StipulationMadeOdd(problem), [target, bUseStoredResult, later, generation] {
        SolveThreadProc(target, bUseStoredResult, later, generation);
    });
}

bool StartAnalysisThread(TProblemContext& problem, TChessboard& board, TSolveReportKind kind, bool bNormalRequest, bool bUseSolvedPositions)
{
    TProblemContext* target = &problem;
    TChessboard* analysed = &board;
    const u32 generation = Generation.load();
    const u32 plies = kind == TSolveReportKind::BestDefence ? board.RootPliesLeft : board.PliesLeft;
    return StartWorkerThread(problem, plies, [target, analysed, kind, bNormalRequest, bUseSolvedPositions, generation] {
        AnalysisThreadBody(target, analysed, kind, bNormalRequest, bUseSolvedPositions, generation);
    });
}

// The end of a best-defence analysis, on its thread (the problem has left the registry): its messages go to
// the window, its move is presented on the displayed board, and in the main-variant play the continuation
// analysis of the position reached follows.
void ShowBestDefenceReport(const TBestDefenceReport& report)
{
    if (!report.Problem || report.Generation != Generation.load()) return;
    const TBestDefenceOutcome& outcome = report.Outcome;
    if (outcome.End == TBestDefenceEnd::Error) {
        ReportSolveThreadError(*report.Problem, outcome.Message);
        return;
    }
    const bool bCurrent = IsProblemCurrent(report.ProblemId);
    if (bCurrent) KeepAnalysisText(outcome.Headline);
    if (outcome.End == TBestDefenceEnd::Presented) KeepAnalysisMoves(outcome.Moves);
    // The fallback choice's warning and the repetition found before the analysis are shown whether or not the
    // problem is still the current one; "No valid move found" only for the current problem.
    if (!outcome.Warning.empty())
        PostMessageBoxToWindow(outcome.Warning, Tr(TMsg::CaptionWarning), TMessageBoxKind::Information);
    if (!outcome.Message.empty() && (bCurrent || outcome.End == TBestDefenceEnd::RepetitionBefore))
        PostMessageBoxToWindow(outcome.Message, TMessageBoxKind::Information);
    if (outcome.End != TBestDefenceEnd::Presented || outcome.Moves.empty() || !report.Board) {
        // No move to play: the play ends here, and its mode with it, however the analysis ended (no move, a stop,
        // a repetition, no verdict, no plies left). Left on, nothing would start the next analysis, yet the start
        // button would show STOP for a play that no longer runs and the next STOP would only switch it off.
        if (bCurrent) MainVariantRunState = 0;
        return;
    }
    TChessboard& board = *report.Board;
    if (!PresentMoveOnDisplayedBoard(*report.Problem, board, outcome.Moves[0], report.PresentationPauseMs) || !IsProblemCurrent(report.ProblemId)) return;
    const TChessboard& reached = *board.PlyStack->ChildSlot(board.PliesLeft);
    if (IsRepetitionInGame(reached)) {
        SetStatusText(SelectLanguageText(L"Powt\u00f3rzenie pozycji", L"Position repetition", L"\u041f\u043e\u0432\u0442\u043e\u0440\u0435\u043d\u043d\u044f \u043f\u043e\u0437\u0438\u0446\u0456\u0457"));
        RequestPanelRepaint();
        PostMessageBoxToWindow(PositionRepetitionAfterMoveText(), TMessageBoxKind::Information);
        // The play ends here, and its mode with it: left on, the start button would show STOP for a play that
        // no longer runs.
        MainVariantRunState = 0;
        return;
    }
    if (MainVariantRunState.load() == 1) StartSolving(false);
}

// The end of a continuation analysis, on its thread (the problem has left the registry): its message goes to
// the window, its quickest move is presented, and in the main-variant play the best defence follows. A
// problem the user left meanwhile gets the move on its own board and the completion box.
void ShowContinuationReport(const TContinuationReport& report)
{
    if (!report.Problem || report.Generation != Generation.load()) return;
    if (report.bError) {
        ReportSolveThreadError(*report.Problem, report.ErrorText);
        return;
    }
    const bool bMove = report.MoveToPlay.From != 0 || report.MoveToPlay.To != 0;
    KeepAnalysisMoves(report.Continuations);
    if (!report.bCurrent || !IsProblemCurrent(report.ProblemId)) {
        if (bMove && report.AnalysedBoard) PresentMoveOnDisplayedBoard(*report.Problem, *report.AnalysedBoard, report.MoveToPlay, 0);
        if (report.AnalysedBoard) ReportSolveThreadCompleted(*report.Problem, report.Continuations, *report.AnalysedBoard);
        return;
    }
    KeepAnalysisText(report.StatusText);
    if (!report.MessageText.empty()) PostMessageBoxToWindow(report.MessageText, ContinuationResultCaption(), TMessageBoxKind::Information);
    if (!bMove || !report.AnalysedBoard) {
        // Nothing found: the play ends here, and its mode with it. Left on, the mode would keep the window in a
        // play that no longer runs: the start button shows STOP, the board transforms are refused with "analysis
        // pending", the moves list takes no click and a right click pauses nothing instead of solving, until the
        // user stops a play that had already ended.
        MainVariantRunState = 0;
        return;
    }
    if (PresentMoveOnDisplayedBoard(*report.Problem, *report.AnalysedBoard, report.MoveToPlay, report.PresentationPauseMs) &&
        MainVariantRunState.load() == 1 && IsProblemCurrent(report.ProblemId)) {
        // The best defence follows 100 ms after the presentation. The pause is the analysis thread's own (this
        // report runs on it), and the next start is posted to the window's thread, which never waits for it.
        SleepMilliseconds(100);
        if (MainVariantRunState.load() == 1 && IsProblemCurrent(report.ProblemId)) StartSolving(false);
    }
}

void ReportThreadNotStarted(TProblemContext& problem)
{
    MarkProblemSolving(false, problem.Id);
    SetStatusText(SelectLanguageText(L"Nie mo\u017cna uruchomi\u0107 w\u0105tku", L"The solve thread could not be started",
                                     L"The solve thread could not be started"));
    Repaint();
}

// GUI thread: the next start of the main-variant play, asked for by a thread of this generation that has ended
// (or is ending) by now.
void StartSolvingFromPlay(int32_t problemId, u32 generation)
{
    if (generation != Generation.load() || MainVariantRunState.load() != 1) return;
    TProblemContext* problem = CurrentProblemOrNull();
    if (!problem || problem->Id != problemId) return;
    // The thread posted this as its last act: it has ended or is about to, and the next start must not meet it.
    JoinSolveThread(problemId);
    const TChessboard* displayed = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
    // The game has ended, or nothing took the problem: the play is over. Whether the next thread still runs says
    // nothing: a short analysis may have ended (and asked for its own successor) before this line.
    if (!displayed || displayed->PliesLeft == 0 || !StartSolvingNow(false)) MainVariantRunState = 0;
    Repaint();
    RefreshMenus();
}

}  // namespace

std::atomic<uint8_t> MainVariantRunState{0};
std::atomic<uint8_t> TemporaryRegisterClearing{0};
std::atomic<uint8_t> VariantAnimationState{0};
std::atomic<bool> StopVariantAnimation{false};

void InstallSolvingWindowHooks(const TSolvingWindowHooks& hooks)
{
    Hooks = hooks;
    RegistryThreadId = GetOwnThreadId();
    SetProblemReleasedHook(ForgetSolveThreadsOfProblem);
    // The analyses hand their ends over to the window through this control.
    SetBestDefenceReportHook(ShowBestDefenceReport);
    SetContinuationReportHook(ShowContinuationReport);
}

bool IsSolveThreadAlive(int32_t problemId) { return ReapSolveThread(problemId); }

bool IsSolvingSettled(int32_t problemId)
{
    if (SolveRunning || WhiteMoveAnalysesRunning != 0 || BlackDefenceAnalysesRunning != 0 || MovePresentationsRunning != 0 ||
        !ProblemsBeingSolved.IsEmpty())
        return false;
    return !ReapSolveThread(problemId);
}

void JoinAllSolveThreads() { (void)JoinAllSolveThreads(kInfiniteWait); }

bool JoinAllSolveThreads(uint32_t timeoutMs)
{
    // The messages dispatched while a thread winds down may forget threads that have ended (a menu refresh
    // asks whether a problem's thread still runs), so no iterator is held across the pump: every round
    // starts again from the registry.
    const u64 start = GetTickCountMs();
    while (!SolveThreads.empty()) {
        const auto first = SolveThreads.begin();
        if (first->second.Thread->Join(20)) {
            SolveThreads.erase(first);
            continue;
        }
        if (timeoutMs != kInfiniteWait && GetTickCountMs() - start >= timeoutMs) return false;
        // The thread may wait for nothing of the window, but the window keeps answering meanwhile; a
        // question the thread opens while it winds down is answered too.
        CancelQuestions();
        if (Hooks.PumpMessages) Hooks.PumpMessages();
    }
    return true;
}

size_t CountLiveSolveThreads()
{
    size_t live = 0;
    for (auto& entry : SolveThreads)
        if (!entry.second.Thread->Join(0)) ++live;
    return live;
}

void RefuseNewSolves(bool bRefuse) { bNewSolvesRefused = bRefuse; }
bool AreNewSolvesRefused() { return bNewSolvesRefused.load(); }

bool StartSolving(bool bAllSolutions)
{
    // A thread of the main-variant play asks for the next start: the GUI thread makes it once the thread ended.
    if (bOnSolveWorker) {
        bNextStartRequested = true;
        return false;
    }
    return StartSolvingNow(bAllSolutions);
}

namespace {

// GUI thread: true when a solve or analysis thread was started for the current problem.
bool StartSolvingNow(bool bAllSolutions)
{
    TProblemContext* problem = CurrentProblemOrNull();
    if (!problem || !problem->StartBoard) return false;
    // The window is closing: whatever starts now would outlive the problems it works on.
    if (bNewSolvesRefused.load()) return false;
    // A previous run's stop has not finished: its thread still holds the problem.
    if (ProblemsWithStopPending.Contains(problem->Id)) return false;
    // A paused main-variant play goes on; with the game at its end it is over.
    if (MainVariantRunState.load() == 2) {
        MainVariantRunState = 1;
        const TChessboard* displayed = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
        const bool bAtStart = !Hooks.IsShowingStartBoard || Hooks.IsShowingStartBoard();
        if (!bAtStart && (!displayed || displayed->PliesLeft == 0)) {
            MainVariantRunState = 0;
            ResumePausedPresentation();
            RefreshMenus();
            Repaint();
            return false;
        }
        Repaint();
    } else if (ResumePausedPresentation()) {
        // A paused presentation of a variant goes on; nothing new starts.
        RefreshMenus();
        Repaint();
        return false;
    }
    // The problem's last thread has left the registry but still presents its key on the board (its last
    // second or so), or a stop's wait was cut short: the start waits for it, the window answering meanwhile.
    // Started at once, a second thread would solve the problem while the first still plays its key on the
    // same boards and writes its results into the same problem: boards changed under a running thread, a
    // result of the old run reported for the new one. A thread that does not end in time, or a change of the
    // shown problem or file meanwhile, leaves the start undone, for the same reason.
    if (!RequestStopForProblem(problem->Id, false) && ReapSolveThread(problem->Id)) {
        const u32 generation = Generation.load();
        if (!WaitForEndOfSolveThread(problem->Id, kEndingThreadWaitMs) || Generation.load() != generation || CurrentProblemOrNull() != problem)
            return false;
    }
    if (RequestStopForProblem(problem->Id, false)) {
        if (Hooks.ShowInformation)
            Hooks.ShowInformation(SelectLanguageText(L"Trwa poszukiwanie rozwi\u0105zania bie\u017c\u0105cego zadania",
                                                     L"Search for solution of the current problem is pending",
                                                     L"\u0422\u0440\u0438\u0432\u0430\u0454 \u043f\u043e\u0448\u0443\u043a \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0443 \u043f\u043e\u0442\u043e\u0447\u043d\u043e\u0457 \u0437\u0430\u0434\u0430\u0447\u0456"));
        return false;
    }
    // Its registry entry is gone but the thread still works on the problem (a stop whose wait was cut short):
    // no second thread on the same boards, as above.
    if (ReapSolveThread(problem->Id)) return false;
    // A start from the position set-up mode plays from the position set up, once it is accepted.
    if (Hooks.LeavePositionSetupMode && !Hooks.LeavePositionSetupMode()) return false;
    if (problem->Type == PT_GAME) return StartComputerMove(*problem);
    if (problem->Type != PT_MATE) {
        // The engine searches direct mates only: a problem of another type solved as one would get a plainly
        // wrong result (a self-mate's key read as White's mate), so it is refused with the engine's own text.
        // Said, not swallowed: a start that does nothing reads as a click that was lost. A regression test goes
        // on to its next problem without a box to wait for.
        const wchar_t* text = SelectLanguageText(L"Obecnie obs\u0142ugiwane s\u0105 tylko problemy typu mat (type=1).",
                                                 L"Only mate problems (type=1) supported currently.",
                                                 L"\u041d\u0430\u0440\u0430\u0437\u0456 \u043f\u0456\u0434\u0442\u0440\u0438\u043c\u0443\u044e\u0442\u044c\u0441\u044f \u043b\u0438\u0448\u0435 \u0437\u0430\u0434\u0430\u0447\u0456 \u043d\u0430 \u043c\u0430\u0442 (type=1).");
        if (Hooks.IsBatchMode && Hooks.IsBatchMode()) SetStatusText(text);
        else if (Hooks.ShowInformation) Hooks.ShowInformation(text);
        return false;
    }
    // A later position of the game: with White to move the continuation analysis lists the moves that still
    // mate within the plies left; with Black to move the best-defence analysis names Black's best reply. With
    // nothing left to play nothing starts.
    if (Hooks.IsShowingStartBoard && !Hooks.IsShowingStartBoard()) {
        TChessboard* displayed = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
        if (!displayed || !displayed->PlyStack || displayed->PliesLeft == 0) return false;
        const bool bWhiteToMove = displayed->IsWhiteToMove();
        MarkProblemSolving(true, problem->Id);
        // The board keeps its plies at the root of the game: the analysis searches from it as its own root
        // only while it runs (and gives the game's root back), so that the moves list and Move back still
        // count the moves from the start position.
        // One of the one-solution and all-continuations bits is set and the other cleared; the forced-count bit
        // stays as the last solve left it.
        if (bWhiteToMove)
            problem->SolvingMode = (u8)((problem->SolvingMode & ~(SMF_SINGLESOLUTION | SMF_ALLSOLUTIONS)) |
                                        (bAllSolutions ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION));
        // The stop of an earlier solve is lowered here, before the analysis's thread exists: the analyses take
        // the user's stop flag for a stop, and nothing else lowers it, so that after any stop every later
        // analysis would end at once as stopped. Lowered by the analysis itself, a stop pressed before it got
        // there would be lost.
        problem->SolveState.BeginSolve();
        // A best-defence analysis still under way is given its turn first.
        if (!bWhiteToMove && BlackDefenceAnalysesRunning.load() != 0) SleepMilliseconds(0);
        const TSolveReportKind kind = bWhiteToMove ? TSolveReportKind::Continuation : TSolveReportKind::BestDefence;
        const bool bCorner = Hooks.IsCornerSwitchOn && Hooks.IsCornerSwitchOn();
        if (!StartAnalysisThread(*problem, *displayed, kind, !bAllSolutions, bCorner)) {
            ReportThreadNotStarted(*problem);
            return false;
        }
        Repaint();
        return true;
    }
    MarkProblemSolving(true, problem->Id);
    problem->SolvingMode = bAllSolutions ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
    problem->Threads = (u8)std::clamp<uint64_t>(EngineSettings.ThreadsPerLevel.load(), 1, 255);
    problem->SolveState.BeginSolve();
    const bool bCorner = Hooks.IsCornerSwitchOn && Hooks.IsCornerSwitchOn();
    // The temporary data of earlier solves goes before the solve starts, when the options say so (a start from
    // the button's corner only reads the stored result, and keeps them). The problem is marked as being solved:
    // nothing else touches its register meanwhile. A large register takes a while to free, and the window
    // says why it does not answer.
    if (EngineSettings.ClearRegisterOnStartSolving && !bCorner && problem->TemporaryRegister) {
        const TRegisterClearingMark clearing;
        SetStatusText(SelectLanguageText(L"Usuwanie danych tymczasowych z pami\u0119ci...\n(opcja usuwania tych danych przy starcie rozwi\u0105zywania jest w\u0142\u0105czona)",
                                         L"Removing temporary data from memory...\n(the option to clear this data on start solving is on)",
                                         L"\u0412\u0438\u0434\u0430\u043b\u0435\u043d\u043d\u044f \u0442\u0438\u043c\u0447\u0430\u0441\u043e\u0432\u0438\u0445 \u0434\u0430\u043d\u0438\u0445 \u0437 \u043f\u0430\u043c'\u044f\u0442\u0456...\n(\u0443\u0432\u0456\u043c\u043a\u043d\u0435\u043d\u043e \u043e\u043f\u0446\u0456\u044e \u043e\u0447\u0438\u0449\u0435\u043d\u043d\u044f \u0446\u0438\u0445 \u0434\u0430\u043d\u0438\u0445 \u043f\u0440\u0438 \u0437\u0430\u043f\u0443\u0441\u043a\u0443 \u0440\u043e\u0437\u0432'\u044f\u0437\u0443\u0432\u0430\u043d\u043d\u044f)"));
        if (Hooks.PaintProgressPanelNow) Hooks.PaintProgressPanelNow();
        problem->TemporaryRegister->Clear(0, false);
    }
    SleepMilliseconds(10);
    if (!StartSolveThread(*problem, bCorner, nullptr)) {
        ReportThreadNotStarted(*problem);
        return false;
    }
    Repaint();
    return true;
}

}  // namespace

void StopSolving()
{
    // A stop ends the main-variant play, also between two of its solves, and a presentation of a variant: the
    // animation sees the request at its next step, and a paused one is woken up (state 1) to see it. The
    // status text of the play or presentation goes with it.
    const bool bPlaying = MainVariantRunState.exchange(0) != 0;
    const bool bPresenting = VariantAnimationState.load() != 0;
    if (bPresenting) {
        StopVariantAnimation = true;
        uint8_t paused = 2;
        VariantAnimationState.compare_exchange_strong(paused, 1);
    }
    if (bPlaying || bPresenting) {
        SetStatusText(L"");
        RefreshMenus();
        Repaint();
    }
    TProblemContext* problem = CurrentProblemOrNull();
    if (!problem) return;
    if (!RequestStopForProblem(problem->Id, true)) return;
    TSolveState& state = problem->SolveState;
    if (state.GetState() == SS_PAUSE && state.GetTarget() == SS_ALL_THREADS) BusyIndicator(2);
    state.RequestStop();
    // A question the solve asks (its thread count, say) is answered No: the solve's thread waits for the answer
    // and sees no stop meanwhile, so a question left open would hold the stopped run for as long as the user
    // leaves it, where a stop must land within 100 ms (the stop rule); No lets the run go on with what it has,
    // and it stops at once.
    CancelQuestions();
    // A precalculated table being read keeps its thread busy until the read ends. The threads are given 50 ms
    // to see the stop first (the request is already made: the pause does not delay it), so that only a load
    // still pending then gets the note.
    SleepMilliseconds(50);
    if (AreGlobalRegisterLoadsPending())
        SetStatusText(SelectLanguageText(L"Trwa wczytywanie rejestru globalnego. Zatrzymanie mo\u017ce potrwa\u0107 kilka sekund...",
                                         L"Global register load pending. Stopping may take a few seconds...",
                                         L"\u0422\u0440\u0438\u0432\u0430\u0454 \u0437\u0430\u0432\u0430\u043d\u0442\u0430\u0436\u0435\u043d\u043d\u044f \u0433\u043b\u043e\u0431\u0430\u043b\u044c\u043d\u043e\u0433\u043e \u0440\u0435\u0454\u0441\u0442\u0440\u0443. \u0417\u0443\u043f\u0438\u043d\u043a\u0430 \u043c\u043e\u0436\u0435 \u0442\u0440\u0438\u0432\u0430\u0442\u0438 \u043a\u0456\u043b\u044c\u043a\u0430 \u0441\u0435\u043a\u0443\u043d\u0434..."));
    Repaint();
    // The window stays alive while the run winds down; WM_QUIT ends the wait (the close path joins). The wait
    // lasts while a run of the problem's solve is in progress; an analysis has no such run and is not waited
    // for, its thread ends on its own once it sees the stop.
    while (state.Idle.load() == 0) {
        CancelQuestions();
        if (!Hooks.PumpMessages || !Hooks.PumpMessages()) break;
        SleepMilliseconds(5);
    }
    UnmarkStoppedProblem(problem->Id);
    MainVariantRunState = 0;
    // The thread has not ended yet (it still reports, or its analysis still winds down): it erases the id
    // from both sets when it ends.
    if (ProblemsWithStopPending.Contains(problem->Id))
        SetStatusText(SelectLanguageText(L"Oczekiwanie na zatrzymanie...", L"Stop pending...", L"\u041e\u0447\u0456\u043a\u0443\u0432\u0430\u043d\u043d\u044f \u0437\u0443\u043f\u0438\u043d\u043a\u0438..."));
    Repaint();
    RefreshMenus();
}

void PauseSolving(bool bOnlyWatchedThread)
{
    // A pause of the main-variant play (running or paused already) holds its next start and pauses every
    // thread of the running solve.
    if (MainVariantRunState.load() != 0) {
        MainVariantRunState = 2;
        bOnlyWatchedThread = false;
        RefreshMenus();
    } else {
        // A presentation of a variant stands still where it is (its animation holds while the state is 2); one
        // that stands still already stays so, and the pause goes no further either.
        uint8_t running = 1;
        if (VariantAnimationState.compare_exchange_strong(running, 2) || running == 2) {
            RefreshMenus();
            Repaint();
            return;
        }
    }
    TProblemContext* problem = CurrentProblemOrNull();
    if (!problem || !RequestStopForProblem(problem->Id, false)) return;
    TSolveState& state = problem->SolveState;
    const bool bWasPausedForAll = state.GetState() == SS_PAUSE && state.GetTarget() == SS_ALL_THREADS;
    const u16 watched = ProgressDisplay.WatchedThread.load();
    // The pause is refused while a skip or a stop is pending (TSolveState::Pause): stored over a pending skip
    // it would lose the skip (the node that was to serve it would pause instead and, after the resume, search
    // the move it was told to leave, while the state saved for the skip is never put back); stored over a stop
    // it would revive a run that was told to end.
    if (bOnlyWatchedThread && watched != 0xFFFF) {
        state.Pause(ProgressDisplay.WatchedContext.load());
    } else if (!bWasPausedForAll && state.Pause(SS_ALL_THREADS)) {
        ClockTimer(problem->Id, false);
        BusyIndicator(-1);
    }
    // The threads are given 50 ms to reach their next poll and hold before the window shows the pause.
    SleepMilliseconds(50);
    Repaint();
    RefreshMenus();
}

void ResumeSolving()
{
    TProblemContext* problem = CurrentProblemOrNull();
    // A paused presentation of a variant goes on.
    if (ResumePausedPresentation()) {
        RefreshMenus();
        Repaint();
        return;
    }
    // A main-variant play paused between two solves goes on with the next one. A play paused while one of its
    // solves runs goes on by resuming that solve below: starting the next one would be refused as long as the
    // paused solve holds the problem ("Search for solution of the current problem is pending"), so that such a
    // play could never be resumed.
    if (MainVariantRunState.load() == 2) {
        MainVariantRunState = 1;
        if (problem && !RequestStopForProblem(problem->Id, false) && !ReapSolveThread(problem->Id)) {
            const TChessboard* displayed = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
            if (!displayed || displayed->PliesLeft == 0 || !StartSolvingNow(false)) MainVariantRunState = 0;
            Repaint();
            RefreshMenus();
            return;
        }
    }
    if (!problem || !RequestStopForProblem(problem->Id, false)) return;
    TSolveState& state = problem->SolveState;
    // The user's resume lowers a pause only, never a stop: the threads whose lines ended on the stop would
    // go on and read those lines as searched (TSolveState::Resume).
    if (state.GetState() != SS_PAUSE) return;
    const bool bOneThreadOnly = state.GetTarget() != SS_ALL_THREADS;
    if (!state.Resume()) return;
    if (!bOneThreadOnly) {
        ClockTimer(problem->Id, true);
        BusyIndicator(2);
    }
    Repaint();
    RefreshMenus();
}

void SkipCurrentMoveAnalysis(uint16_t skipDepth, uint16_t targetThread, uint8_t skipMode)
{
    TProblemContext* problem = CurrentProblemOrNull();
    if (!problem || !RequestStopForProblem(problem->Id, false)) return;
    // A list of all keys with a move skipped is no longer the whole list: the start position's stored
    // results are kept in memory only from now on, so that no file ever records it as complete.
    if ((problem->SolvingMode & SMF_ALLSOLUTIONS) && problem->SolvedProblemRegister) problem->SolvedProblemRegister->bTemporary = 1;
    const u16 depth = skipDepth == 599 ? (u16)((problem->Plies + 1) / 2) : skipDepth;
    problem->SolveState.RequestSkip(targetThread, depth, skipMode);
    SetStatusText(L"");
    Repaint();
}

void StopAllSolvers() { (void)StopAllSolvers(kInfiniteWait); }

// Every problem of the open file is told to stop, not only those with a thread of this control: a tool that
// runs on the window's thread (the checks of precalculated data) marks its problem as being solved and polls
// its solve state, and would run on past the file operation that frees its problem.
bool StopAllSolvers(uint32_t timeoutMs)
{
    if (Hooks.ForEachOpenProblem) Hooks.ForEachOpenProblem([](TProblemContext& problem) { problem.SolveState.StopAllThreads(); });
    for (auto it = SolveThreads.begin(); it != SolveThreads.end();) {
        // A thread that has ended is only forgotten: nothing of its problem is touched.
        if (it->second.Thread->Join(0)) {
            it = SolveThreads.erase(it);
            continue;
        }
        RequestStopForProblem(it->first, true);
        if (it->second.Problem) it->second.Problem->SolveState.StopAllThreads();
        ++it;
    }
    CancelQuestions();
    // The problems are freed or replaced after this returns: every thread that works on one ends first, and
    // reports still on their way, also those that arrive while the join below dispatches messages, no longer
    // name a problem of the window (a run cut short by this stop is no result).
    ++Generation;
    // Threads still running past the time keep their entries (and so their problems' claim): the caller
    // must not free what they use.
    if (!JoinAllSolveThreads(timeoutMs)) return false;
    for (int id : ProblemsBeingSolved.Snapshot()) MarkProblemSolving(false, id);
    return true;
}

void RecomputeOpenProblemRegisterCapacities()
{
    if (!Hooks.ForEachOpenProblem) return;
    Hooks.ForEachOpenProblem([](TProblemContext& problem) {
        if (problem.TemporaryRegister) problem.TemporaryRegister->ComputeCapacity();
    });
}

bool IsProblemCurrent(int32_t problemId)
{
    const TProblemContext* problem = CurrentProblemOrNull();
    return problem && problem->Id == problemId;
}

void PostMessageBoxToWindow(const std::wstring& text, const std::wstring& caption, TMessageBoxKind kind)
{
    if (Hooks.PostMessageBox) Hooks.PostMessageBox(text, caption, kind);
}

void PostMessageBoxToWindow(const std::wstring& text, TMessageBoxKind kind)
{
    const TMsg caption = kind == TMessageBoxKind::Information ? TMsg::CaptionInformation
                         : kind == TMessageBoxKind::Warning   ? TMsg::CaptionWarning
                                                              : TMsg::CaptionError;
    PostMessageBoxToWindow(text, Tr(caption), kind);
}

void ReportSolveThreadError(const TProblemContext& problem, const std::wstring& text)
{
    TSolveReport report;
    report.Problem = const_cast<TProblemContext*>(&problem);
    report.ProblemId = problem.Id;
    report.Generation = CallersGeneration();
    report.Kind = TSolveReportKind::Continuation;
    report.bError = true;
    report.ErrorText = text;
    // A thread that failed goes on with no play.
    bNextStartRequested = false;
    if (Hooks.ReportSolveFinished) Hooks.ReportSolveFinished(report);
}

void ReportSolveThreadError(const TProblemContext& problem, const std::string& text) { ReportSolveThreadError(problem, AnsiToWide(text)); }

void ReportSolveThreadCompleted(const TProblemContext& problem, const std::vector<TMove>& moves, const TChessboard& board)
{
    TSolveReport report;
    report.Problem = const_cast<TProblemContext*>(&problem);
    report.ProblemId = problem.Id;
    report.Generation = CallersGeneration();
    report.Kind = TSolveReportKind::Continuation;
    report.bCompletionOfLeftProblem = true;
    report.bAllSolutions = true;
    report.KeyMoves = moves;
    char placement[128] = {};
    board.WriteFENChars(placement, true, 1);
    report.LaterPlacement = placement;
    report.LaterPlies = board.PliesLeft;
    report.ResultText = FormatKeyMovesText(board, moves, nullptr);
    report.PlainMovesText = FormatPlainMovesText(board, moves);
    if (Hooks.ReportSolveFinished) Hooks.ReportSolveFinished(report);
}

bool PresentMoveOnDisplayedBoard(TProblemContext& problem, const TChessboard& board, const TMove& move, u32 delayMs)
{
    if (!Hooks.PresentMove) return false;
    ++MovePresentationsRunning;
    bool bPlayed = false;
    try {
        bPlayed = Hooks.PresentMove(&problem, problem.Id, CallersGeneration(), &board, move, delayMs);
    } catch (...) {
        bPlayed = false;
    }
    --MovePresentationsRunning;
    return bPlayed;
}

u32 PresentationDelayMs() { return Hooks.IsBatchMode && Hooks.IsBatchMode() ? 100 : 800; }
