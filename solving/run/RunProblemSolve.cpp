#include "solving/run/RunProblemSolve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/boardmeasures/ProgressLine.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/driver/SolveProblem.h"
#include "search/shortsearches/HeuristicParams.h"
#include "searchthreads/MultithreadedSolve.h"
#include "solving/run/HeuristicsPrompt.h"
#include "solving/run/RunSettings.h"
#include "solving/run/SolvingTimeWatcher.h"
#include "solving/run/StartPositionLookup.h"
#include "solving/progress/ProgressDisplay.h"
#include "tablebase/TablebaseCache.h"

namespace {

// Holds a key-move ring for an all-solutions run for the length of the run. With
// all four rings taken by other runs the user is told, and this run goes on without one (its threads then
// cannot leave a first move that another thread has already found to be a key).
class TRunGuard {
public:
    TRunGuard(TProblemContext& problem, bool bAllSolutions, TRunWarning warn)
        : m_Problem(problem), m_Ring(bAllSolutions ? AcquireKeyMoveRing() : nullptr)
    {
        m_Problem.FoundKeyMoveBuffer = m_Ring;
        if (bAllSolutions && !m_Ring && warn) warn(TooManyProblemsWarning());
    }
    ~TRunGuard()
    {
        m_Problem.FoundKeyMoveBuffer = nullptr;
        ReleaseKeyMoveRing(m_Ring);
    }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;

private:
    TProblemContext& m_Problem;
    TKeyMoveRing* m_Ring;
};

// A batch has no window to show the progress: its run starts with the progress line on the console, and so
// does a run that starts again on several threads. The problem's pass hook then gives the window its
// progress back when the window shows the problem. The console line stays in force after the run: a solve
// for the window puts the window's progress in place at its start, and the line is a plain function, so no
// hook left behind can point at anything gone.
void ProgressToConsole(TProblemContext& problem)
{
    SetProgressCallback(&PrintProgressLine);
    // The hook is given the problem alone, as the window's hook (AttachProgressDisplayToProblem) takes it: it
    // only hands the progress back to the window when the window shows this problem, and the forced thread
    // count has no part in that (the run has already prepared the problem for it).
    if (const TPassHook hook = problem.PassHook) hook(problem);
}

// bClearRegister: the single-thread engine empties the temporary register before it searches. runStartTick:
// the run's start on the solve's clock (without the tablebase wait; a declined thread count starts it anew).
// bForWindow: the run's window shows the progress (see TRunRequest).
i8 CallEngine(TProblemContext& problem, TKeyMoveList& keys, bool bMayAsk, bool bClearRegister, u64 runStartTick, bool bForWindow)
{
    TChessboard* board = problem.StartBoard;
    // The time-dependent relaxation measures from the start of the run: a call after the engine's thread-count
    // question goes on with the run's search.
    problem.SolveStartTick = problem.RelaxClockResetTicks = runStartTick;
    const bool bLog = EngineSettings.LogMoves;
    if (problem.Threads >= 2) return ChooseMultithreadedDriver(bForWindow, bLog)(board, problem.Plies, &keys, bMayAsk);
    return bLog ? SolveProblem<true>(board, problem.Plies, &keys, false, bMayAsk, bClearRegister, false, true)
                : SolveProblem<false>(board, problem.Plies, &keys, false, bMayAsk, bClearRegister, false, true);
}

// The forms of the special heuristics that the choice of the declined call picked (the strict forms of the
// surrounded king and of the extended edge, the strict keep-on-the-edge form and its exceptions). The solve
// that follows a declined thread count starts without them: the automatic choice sets them again at the start
// of its call, a choice the user made with forms puts those back, and a choice without forms searches with
// none.
void ClearHeuristicForms(TChessboard& board)
{
    if (!board.PlyStack) return;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    d.SurroundedKingStrict = 0;
    d.bExtEdgeStrict = 0;
    d.KeepKingOnTheEdgeStrict = 0;
    d.bKeepKingAllowExceptions = 0;
}

// The run's own value of a problem field, the former one put back when the run ends, however it ends.
template <typename T>
class TRunValue {
public:
    TRunValue(T& field, T value) : m_Field(field), m_Saved(field) { m_Field = value; }
    ~TRunValue() { m_Field = m_Saved; }
    TRunValue(const TRunValue&) = delete;
    TRunValue& operator=(const TRunValue&) = delete;

private:
    T& m_Field;
    T m_Saved;
};

// The position after the first key: a copy of the start board with the key made on it.
void KeepPositionAfterFirstKey(TProblemContext& problem, const TChessboard& start, const TMove& key)
{
    auto after = std::make_unique<TChessboard>(start);
    after->Parent = const_cast<TChessboard*>(&start);
    TMove made = key;
    if (after->MakeWhiteMove(&made)) problem.PositionAfterFirstKey = std::move(after);
    else problem.PositionAfterFirstKey.reset();
}

// A batch run leaves no tablebase answers behind: the next problem of the batch starts with an empty cache
// and asks, or reads from its own cache file, what it needs.
void EndBatchRun(const TRunRequest& request)
{
    if (request.bBatchMode) ClearTablebaseCache();
}

// The run's progress starts from nothing: no unit done, one unit in all, no further pass registered. Also a
// run that ends without a search (a stored result, a mirror-only problem, refused queens and pawns) starts
// so, and a search's root then counts its own first moves.
void BeginRunProgress(TProblemContext& problem)
{
    TPlatformLockGuard<TPlatformLock> guard(problem.ProblemLock);
    problem.ProgressUnitsDone.store(0);
    problem.ProgressUnitScale.store(1);
    problem.ProgressUnits.clear();
    // The first moves an earlier run decided: kept, each pass a later solve adds would count them once more
    // as done, and the panel would run ahead of the search.
    problem.ProgressDecidedMoves = 0;
}

// The stop that ends the engine part of a run: every thread of the problem told to stop. A stop aimed at one
// worker leaves the others searching, and the run goes on with what the engine answers.
bool IsStopForAllThreads(const TSolveState& state) { return state.GetState() == SS_STOP && state.GetTarget() == SS_ALL_THREADS; }

}  // namespace

void PrepareTemporaryRegisterForRun(TProblemContext& problem)
{
    if (EngineSettings.TempRegMemoryQuotaMB == 0) RecomputeMemoryQuotas();
    if (!problem.TemporaryRegister) return;
    problem.TemporaryRegister->SetBucketCount(ChooseRegisterBucketCount(problem.Plies), true);
    problem.TemporaryRegister->ComputeCapacity();
}

TMultithreadedDriver ChooseMultithreadedDriver(bool bForWindow, bool bLogMoves)
{
    // The window's runs take the drivers that wait without a time-out (the window shows their progress); the
    // others take those that write the console line once a second.
    if (bForWindow) return bLogMoves ? &SolveMultithreadedAlt<true> : &SolveMultithreadedAlt<false>;
    return bLogMoves ? &SolveMultithreaded<true> : &SolveMultithreaded<false>;
}

void StartSolveClock(TProblemContext& problem)
{
    problem.SolveStartTick = problem.RelaxClockResetTicks = ReadSolveClock(problem);
}

TSolveResult RunProblemSolve(TProblemContext& problem, u64& elapsedMs, TThreadCountQuestion askThreads)
{
    TRunRequest request;
    request.AskThreads = askThreads;
    TRunOutcome outcome;
    TSolveResult result = RunProblemSolve(problem, request, outcome);
    elapsedMs = outcome.ElapsedMs;
    return result;
}

std::wstring TooManyProblemsWarning()
{
    return SelectLanguageText(L"Zbyt wiele zada\u0144 rozwi\u0105zywanych jednocze\u015bnie.", L"Too many problems being solved at the same time.",
                              L"\u0417\u0430\u0431\u0430\u0433\u0430\u0442\u043e \u0437\u0430\u0434\u0430\u0447 \u0440\u043e\u0437\u0432'\u044f\u0437\u0443\u0454\u0442\u044c\u0441\u044f \u043e\u0434\u043d\u043e\u0447\u0430\u0441\u043d\u043e.");
}

TSolveResult RunProblemSolve(TProblemContext& problem, const TRunRequest& request, TRunOutcome& outcome)
{
    outcome = TRunOutcome{};
    TChessboard* board = problem.StartBoard;
    if (!board || !board->PlyStack) throw std::string("The problem has no position");
    const TRunValue<u32> requiredHeuristics(problem.RequiredHeuristics, request.RequiredHeuristics);
    BeginRunProgress(problem);
    // What an earlier best-defence analysis recorded of its positions belongs to that analysis.
    ClearHeuristicPositions(problem);
    PrepareTemporaryRegisterForRun(problem);
    const TRunPrecalcBudget precalcBudget(problem);
    // A mirror-only problem exists for the batch's mirrored run; the window has nothing to search in it, nor to
    // check.
    if ((problem.OptionFlags & PO_MIRRORONLY) && !request.bBatchMode) {
        outcome.bNotSearched = true;
        return TSolveResult{};
    }
    // The mailbox of found keys is the run's from here on, also when it ends without a search (a stored
    // result, a question answered No): the solve state was readied by whoever started the run, before this
    // thread existed, and a stop that came since must stay. The solving mode it goes by was decided before the
    // run (the solve thread's preparation, or the batch's below for its own runs).
    TRunGuard guard(problem, (problem.SolvingMode & SMF_ALLSOLUTIONS) != 0, request.Warn);
    problem.SetSafeModeForSolve();
    // The user's stop flag is not lowered by the run, neither at its start nor here: the start of the solve
    // lowered it (with the state set to run) before this thread existed. Lowered again here, a stop pressed
    // between that start and this line would be lost, and the run would search on as if nobody had stopped
    // it. The engine's request of another thread count is lowered below, once for the whole run.
    // The batch marks its mirrored run with this flag; the engine mirrors the squares of the problem's header
    // heuristics and of its expected order of White's moves by the mirrored-run flag (MirroredCheck), which
    // the batch keeps set for the whole run and clears itself.
    problem.Mirrored = 0;
    auto start = std::chrono::steady_clock::now();
    u64 runStartTick = ReadSolveClock(problem);
    auto elapsed = [&] {
        return (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    const TIdleMark idle(problem);
    // A count the file gives is the problem's own; the engine may not propose another.
    const bool bFileThreads = problem.FileThreads != 255;
    TKeyMoveList keys;
    // A batch takes the count the engine proposes without a question (its runs have nobody to answer).
    bool bMayAsk = !bFileThreads;
    // At most one thread-count question per solve: a new solve of the problem (after a stop that answered the
    // last question with No, say) may ask again. The two further per-run flags are the found-key request and
    // its mark: a run starts with neither.
    problem.ThreadCountRequested = 0;
    problem.KeyFoundRequest = 0;
    problem.KeyFoundMark = 0;
    // The option's clearing of the temporary register; the solve that follows a declined thread count always
    // starts with an empty one.
    bool bClearRegister = EngineSettings.ClearRegisterOnStartSolving.load();
    u64 dialogMs = 0;
    // The heuristics dialog's time is not solve time either.
    u64 heuristicsDialogBase = GetHeuristicsDialogTimeMs(problem);
    std::atomic<bool> bBudgetHit{false};
    TSolveResult result;
    // Nonzero once the engine's proposal of a thread count was taken on one thread: the run starts again from
    // its preparation with that count.
    u8 forcedThreads = 0;
    for (bool bRestart = true; bRestart;) {
        bRestart = false;
        // The window's solve thread prepared its problem before the run; a batch run prepares its own, and a run
        // that goes over to several threads prepares again for the forced count (its levels decided anew).
        if (request.bBatchMode || forcedThreads != 0) {
            problem.PrepareForSolving(forcedThreads);
            ProgressToConsole(problem);
        }
        // The drivers' console line counts its seconds from 0, without the mirror mark (the flag was cleared above).
        // No problem id is published for it: the line takes the id from the problem of the board it solves, so a
        // process-wide id would have no reader.
        BeginMultithreadedProgress(false);
        // The thread count and the multithreading levels are the preparation's (the solve thread's before the
        // run, the batch's and a forced count's above); a run given no count keeps the levels it was prepared
        // with.
        CheckStartPositionForTask(*board, problem.Plies, true, nullptr);
        // The wait for the tablebase is not solve time.
        const u64 lookupMs = LookUpStartPositionInTablebase(problem);
        start += std::chrono::milliseconds(lookupMs);
        runStartTick += lookupMs;
        DecideSchedulerLevels(problem);
        DecideSortIndications(problem, EngineSettings.UseMainVariantAsSortIndications);
        if (!request.bBatchMode && !CheckQueensAndPawns(*board, request.AskToContinue)) {
            outcome.bNotSearched = true;
            return TSolveResult{};
        }
        if (request.bUseStoredResult &&
            FindStoredResult(problem, problem.Plies, result.KeyMoves, result.Flag, outcome.Stored)) {
            outcome.bFromStoredResult = true;
            problem.FoundKeyMoves = result.KeyMoves;
            problem.FoundKeyMovesFlag = result.Flag;
            if (!result.KeyMoves.empty()) {
                board->HeurParams = ComputeHeurParams(*board);
                KeepPositionAfterFirstKey(problem, *board, result.KeyMoves[0]);
            }
            // The time the run took to read the result (the stored solve time is in the stored information).
            outcome.ElapsedMs = elapsed();
            EndBatchRun(request);
            return result;
        }
        for (;;) {
            // The engine uses up the request to ask for the heuristics first before it may ask for another thread
            // count; the call that follows the question asks for them again.
            const bool bAskHeuristicsFirst = EngineSettings.PromptHeuristicsOnce.load();
            std::optional<TSolvingTimeWatcher> watcher(std::in_place, problem, bBudgetHit);
            const i8 code = CallEngine(problem, keys, bMayAsk, bClearRegister, runStartTick, request.bForWindow);
            watcher.reset();
            if (bBudgetHit) outcome.bTimeBudgetHit = true;
            if (code >= 0 || IsStopForAllThreads(problem.SolveState)) break;
            // The engine asks once per run for another thread count; the time of the question is not solve time.
            // A watcher of its own runs while the question is open and through the call that follows a No.
            bMayAsk = false;
            const u8 threads = (u8)std::min<int>(-code, 127);
            watcher.emplace(problem, bBudgetHit);
            EngineSettings.PromptHeuristicsOnce = bAskHeuristicsFirst;
            const auto dialogStart = std::chrono::steady_clock::now();
            const bool bAccept = request.bBatchMode || !request.AskThreads || request.AskThreads(problem, threads);
            dialogMs += (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dialogStart).count();
            // A stop while the question stood open ends the run here, before its answer is acted on (the window
            // answers the question No when the user stops). Going on with a No would call the engine once more:
            // the solve's time would start afresh, so the stopped run would report as its time only that empty
            // call, not the search it stopped, and with the option to clear the temporary register on a start the
            // engine would first empty the register (seconds on a large one) before it saw the stop, which then
            // would not land within 100 ms. A Yes on one thread would prepare the run again and put its questions
            // (too many queens and pawns) to the user after he stopped; answered No, the run would end with an
            // empty result and lose the keys proved before the question.
            if (IsStopForAllThreads(problem.SolveState)) {
                watcher.reset();
                if (bBudgetHit) outcome.bTimeBudgetHit = true;
                break;
            }
            if (!bAccept) {
                // Declined: the solve starts afresh on the threads it has, with an empty temporary register and
                // without the heuristic forms of the abandoned call, and its time starts with it; the abandoned
                // call and what came before it are not solve time. It is the run's last engine call.
                ClearHeuristicForms(*board);
                bClearRegister = true;
                start = std::chrono::steady_clock::now();
                runStartTick = ReadSolveClock(problem);
                dialogMs = 0;
                heuristicsDialogBase = GetHeuristicsDialogTimeMs(problem);
                CallEngine(problem, keys, false, bClearRegister, runStartTick, request.bForWindow);
                watcher.reset();
                if (bBudgetHit) outcome.bTimeBudgetHit = true;
                break;
            }
            watcher.reset();
            if (bBudgetHit) outcome.bTimeBudgetHit = true;
            if (problem.Threads < 2) {
                // From one thread to several: the run starts again from its preparation with the count forced,
                // its progress first on the console until the pass hook gives it to the window. The search before
                // the question is the run's (its clock goes on), and the dialog time is kept, not set to 0: the
                // time the question stood open is no solve time, and without it subtracted the run would show a
                // longer solve than ran.
                forcedThreads = threads;
                bRestart = true;
                break;
            }
            // Several threads already: the multithreaded root takes the count (keeping the one before it), the
            // count is the threads in use from here on, and the levels stay as they were.
            problem.ChangeRunningThreadCount(threads);
        }
    }
    const u64 total = elapsed();
    dialogMs += GetHeuristicsDialogTimeMs(problem) - heuristicsDialogBase;
    outcome.ElapsedMs = total > dialogMs ? total - dialogMs : 0;
    problem.FoundKeyMoves = keys.Moves;
    problem.FoundKeyMovesFlag = keys.bUnique ? 1 : 0;
    result.KeyMoves = keys.Moves;
    result.UndecidedMoves = keys.Undecided;
    result.Flag = problem.FoundKeyMovesFlag;
    if (!result.KeyMoves.empty()) {
        if (request.bUseStoredResult) board->HeurParams = ComputeHeurParams(*board);
        // A copy of its own: the solve thread plays the key on the shown board in the start board's next
        // ply-stack slot, and the threat search it runs before that uses the same slot.
        KeepPositionAfterFirstKey(problem, *board, result.KeyMoves[0]);
    }
    EndBatchRun(request);
    return result;
}
