#include "solving/run/RunProblemSolve.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/boardmeasures/ProgressLine.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/driver/SolveProblem.h"
#include "searchthreads/MultithreadedSolve.h"
#include "solving/run/HeuristicsPrompt.h"
#include "solving/run/RunSettings.h"
#include "solving/run/SolvingTimeWatcher.h"
#include "solving/run/StartPositionLookup.h"
#include "solving/progress/ProgressDisplay.h"
#include "tablebase/TablebaseCache.h"

namespace {

// Holds a key-move ring for an all-solutions run, and the problem's idle mark, for the length of the run.
class TRunGuard {
public:
    TRunGuard(TProblemContext& problem, bool bAllSolutions)
        : m_Problem(problem), m_Ring(bAllSolutions ? AcquireKeyMoveRing() : nullptr)
    {
        m_Problem.FoundKeyMoveBuffer = m_Ring;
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

// A batch has no window to show the progress: during its run the progress line goes to the console, and
// the hook it replaced comes back afterwards.
class TConsoleProgressScope {
public:
    explicit TConsoleProgressScope(bool bBatch) : m_bBatch(bBatch), m_Saved(ProgressCallback.load())
    {
        if (m_bBatch) SetProgressCallback(&PrintProgressLine);
    }
    ~TConsoleProgressScope()
    {
        if (m_bBatch) SetProgressCallback(m_Saved);
    }
    TConsoleProgressScope(const TConsoleProgressScope&) = delete;
    TConsoleProgressScope& operator=(const TConsoleProgressScope&) = delete;

private:
    bool m_bBatch;
    TProgressCallback m_Saved;
};

i8 CallEngine(TProblemContext& problem, TKeyMoveList& keys, bool bMayAsk)
{
    TChessboard* board = problem.StartBoard;
    // Each call is a solve of its own: one after a thread-count question starts afresh.
    StartSolveClock(problem);
    const bool bLog = EngineSettings.LogMoves;
    if (problem.Threads >= 2)
        return bLog ? SolveMultithreadedAlt<true>(board, problem.Plies, &keys, bMayAsk)
                    : SolveMultithreadedAlt<false>(board, problem.Plies, &keys, bMayAsk);
    const bool bClear = EngineSettings.ClearRegisterOnStartSolving;
    return bLog ? SolveProblem<true>(board, problem.Plies, &keys, false, bMayAsk, bClear, false, true)
                : SolveProblem<false>(board, problem.Plies, &keys, false, bMayAsk, bClear, false, true);
}

// A batch run leaves no tablebase answers behind: the next problem of the batch starts with an empty cache
// and asks, or reads from its own cache file, what it needs.
void EndBatchRun(const TRunRequest& request)
{
    if (request.bBatchMode) ClearTablebaseCache();
}

// The levels of a problem whose file says THREADS n^m are m whenever it is solved on several threads; without
// them the option's levels count. Either way at least the first-move level is split.
void UseThreads(TProblemContext& problem, int threads)
{
    problem.Threads = (u8)std::clamp(threads, 1, 64);
    const i8 fileLevels = (i8)problem.FileThreadLevels;
    const int levels = fileLevels >= 0 ? fileLevels : (int)EngineSettings.MultithreadingLevels.load();
    problem.MultithreadingLevels = problem.Threads > 1 ? (u8)std::max(1, levels) : 0;
}

}  // namespace

void PrepareTemporaryRegisterForRun(TProblemContext& problem)
{
    if (EngineSettings.TempRegMemoryQuotaMB == 0) RecomputeMemoryQuotas();
    if (!problem.TemporaryRegister) return;
    problem.TemporaryRegister->SetBucketCount(ChooseRegisterBucketCount(problem.Plies), true);
    problem.TemporaryRegister->ComputeCapacity();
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

TSolveResult RunProblemSolve(TProblemContext& problem, const TRunRequest& request, TRunOutcome& outcome)
{
    outcome = TRunOutcome{};
    TChessboard* board = problem.StartBoard;
    if (!board || !board->PlyStack) throw std::string("The problem has no position");
    auto start = std::chrono::steady_clock::now();
    CheckStartPositionForTask(*board, problem.Plies, true, nullptr);
    // What an earlier best-defence analysis recorded of its positions belongs to that analysis.
    ClearHeuristicPositions(problem);
    PrepareTemporaryRegisterForRun(problem);
    const TRunPrecalcBudget precalcBudget(problem);
    // A mirror-only problem exists for the batch's mirrored run; the window has nothing to search in it.
    if ((problem.OptionFlags & PO_MIRRORONLY) && !request.bBatchMode) {
        outcome.bNotSearched = true;
        return TSolveResult{};
    }
    problem.SetSafeModeForSolve();
    const TConsoleProgressScope progress(request.bBatchMode);
    BeginMultithreadedProgress(problem.Mirrored != 0);
    // A count the file gives is the problem's own; the engine may not propose another.
    const bool bFileThreads = problem.FileThreads != 255;
    UseThreads(problem, bFileThreads ? (problem.FileThreads == 0 ? 1 : problem.FileThreads) : problem.Threads);
    // The wait for the tablebase is not solve time.
    start += std::chrono::milliseconds(LookUpStartPositionInTablebase(problem));
    DecideSchedulerLevels(problem);
    DecideSortIndications(problem, EngineSettings.UseMainVariantAsSortIndications);
    if (!request.bBatchMode && !CheckQueensAndPawns(*board, request.AskToContinue)) {
        outcome.bNotSearched = true;
        return TSolveResult{};
    }
    TSolveResult result;
    if (request.bUseStoredResult &&
        FindStoredResult(problem, problem.Plies, result.KeyMoves, result.Flag, outcome.Stored)) {
        outcome.bFromStoredResult = true;
        problem.FoundKeyMoves = result.KeyMoves;
        EndBatchRun(request);
        return result;
    }
    // The solve state was readied by whoever started the run, before this thread existed: a stop that came
    // since must stay.
    TRunGuard guard(problem, (problem.SolvingMode & SMF_ALLSOLUTIONS) != 0);
    TKeyMoveList keys;
    bool bMayAsk = !bFileThreads && !request.bBatchMode;
    // At most one thread-count question per solve: a new solve of the problem (after a stop that answered the
    // last question with No, say) may ask again.
    problem.ThreadCountRequested = 0;
    auto elapsed = [&] {
        return (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    u64 dialogMs = 0;
    // The heuristics dialog's time is not solve time either.
    u64 heuristicsDialogBase = GetHeuristicsDialogTimeMs(problem);
    std::atomic<bool> bBudgetHit{false};
    for (;;) {
        i8 code = 0;
        {
            TSolvingTimeWatcher watcher(problem, bBudgetHit);
            code = CallEngine(problem, keys, bMayAsk);
        }
        if (bBudgetHit) outcome.bTimeBudgetHit = true;
        if (code >= 0 || problem.SolveState.IsStopped()) break;
        // The engine asks once per run for another thread count; the time of the question is not solve time.
        bMayAsk = false;
        const int threads = std::min<int>(-code, 127);
        const auto dialogStart = std::chrono::steady_clock::now();
        const bool bAccept = request.AskThreads ? request.AskThreads(problem, threads) : true;
        dialogMs += (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dialogStart).count();
        if (problem.SolveState.IsStopped()) break;
        if (bAccept) {
            UseThreads(problem, threads);
        } else {
            // Declined: the solve starts afresh on the threads it has, and its time starts with it; the
            // abandoned call and what came before it are not solve time.
            start = std::chrono::steady_clock::now();
            dialogMs = 0;
            heuristicsDialogBase = GetHeuristicsDialogTimeMs(problem);
        }
    }
    const u64 total = elapsed();
    dialogMs += GetHeuristicsDialogTimeMs(problem) - heuristicsDialogBase;
    outcome.ElapsedMs = total > dialogMs ? total - dialogMs : 0;
    problem.FoundKeyMoves = keys.Moves;
    result.KeyMoves = keys.Moves;
    result.UndecidedMoves = keys.Undecided;
    EndBatchRun(request);
    return result;
}
