#include "searchthreads/SolveWorkerThread.h"

#include <cstring>
#include <vector>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/forcedmate/FindForcedMateDispatch.h"
#include "search/nodes/FindMate.h"
#include "search/boardtests/FirstMoveCutTests.h"
#include "search/quickermate/SingleQueenLevelSearch.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/MovesLog.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardtests/SolveDriverHelpers.h"
#include "search/searchstate/SolveStatePolling.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"

namespace {

// The heuristics under which a first move goes through the first-move cut tests: the mask 0x20808A6 that the
// cut tests themselves are gated by (FirstMoveCutMask), seven flags, the same as the core node's move-level
// test. SH_DONTLOSEANYFIGURES is not among them, though it sits beside them in the worker's list of first-move
// heuristics: the mask is the cut tests' own, and under that flag alone they would set no first move aside
// (it only marks a child whose parent has a parent, which the root board has not).
constexpr u32 MoveLevelTestMask = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL | SH_DONTLETFIGUREUNBLOCK |
                                  SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;
static_assert(MoveLevelTestMask == 0x20808A6u && MoveLevelTestMask == FirstMoveCutMask);
static_assert((MoveLevelTestMask & SH_DONTLOSEANYFIGURES) == 0);

// A paused or waiting worker looks again in 10 ms steps rather than 100 ms ones, for this project's rule that
// a stop lands within 100 ms: a 100 ms sleep alone uses that up before the worker has given its job back and
// left, so a stop that comes during it would land later than 100 ms.
constexpr u32 PauseSleepMs = 10;
// A skip for every thread waits half a second before this worker puts the saved state back, so that the
// workers in the middle of a move see it. The wait is slept in 10 ms steps and ends early for a stop, for
// this project's rule that a stop lands within 100 ms: one 500 ms sleep would let a stop land up to half a
// second late.
constexpr u32 SkipForAllSleepMs = 500;
constexpr u32 SkipForAllStepMs = 10;
constexpr u8 FinalPass = 2;
constexpr int NoJob = -1;

bool IsSameKeyMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

TPlatformLock& FinishedThreadsLock()
{
    static TPlatformLock lock;
    return lock;
}

template <bool LogMoves>
class TSolveWorker {
public:
    explicit TSolveWorker(TSolverThreadContext& context)
        : C(context), B(*context.Board), S(B.PlyStack->SearchState.Data), P(*B.Problem), Jobs(*context.Jobs)
    {
    }
    ~TSolveWorker()
    {
        if constexpr (LogMoves) {
            if (S.MovesLogFile && S.MovesLogOwner == &B.PlyStack->SearchState) std::fclose(S.MovesLogFile);
            S.MovesLogFile = nullptr;
        }
    }

    bool Run();

private:
    int TakeJob(bool shareJobs, u8& jobLevel);
    void GiveBack(int job, bool undoLevel);
    // `heur`: the heuristics the verdict was found under (0 for a fact of the position).
    bool EndJob(int job, i8 result, u32 heur);
    bool CatchUp(int job, u8 jobLevel, bool& retake);
    void WaitForFirstLevelJobs();
    bool PollSolveState();
    i8 SearchJob(int job);
    i8 PassResult() const { return B.Pass >= FinalPass ? SR_NOMATE : SR_DOUBTFUL; }
    TSolvePhase PassPhase() const
    {
        if (B.Pass >= FinalPass || B.Heur == 0) return TSolvePhase::ExactPass;
        return (B.Heur & SH_FINDFORCEDMATE) && B.PliesLeft > 1 ? TSolvePhase::ForcedMate : TSolvePhase::HeuristicPass;
    }
    bool FoundKey(int job);
    bool RunSingleQueenLevels();
    void TakeLevelSearchKeys(const std::vector<TMove>& keys);
    void CallProgressHook();

    TSolverThreadContext& C;
    TChessboard& B;
    TSearchStateData& S;
    TProblemContext& P;
    TSolveJobs& Jobs;
    u8 CurrentLevel = 0;
    // The worker's heuristics as it started, before the single-queen level search and any relaxation.
    u32 SavedHeur = 0;
    bool Found = false;
    bool IllegalMove = false;  // the last job's first move is illegal
    bool SearchedReplies = false;  // the last job searched Black's replies (not cut before them)
};

template <bool LogMoves>
bool TSolveWorker<LogMoves>::Run()
{
    if (B.PliesLeft == B.RootPliesLeft) S.RootBoard = &B;
    C.Result.store(WorkerRunning);
    // The coverage probe of the root position follows the root rule, as the one-thread driver's: the filtered
    // look-up, and a sub-register that reads its data from disk covers only with 13 plies or more.
    ComputeRootGlobalRegisterCoverage(B);
    SavedHeur = B.Heur;
    S.PassHeur = B.Heur;
    if (RunSingleQueenLevels()) return true;
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    if (B.Heur != 0 && reg) reg->AddDoubtful(B.Heur, B.HeurParams);
    // The progress counts the jobs of one pass: each worker takes their number as the first moves of a pass.
    size_t jobCount = 0;
    {
        TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
        jobCount = Jobs.Moves.size();
    }
    P.ProgressUnitScale.store((u8)jobCount);
    // A worker that gave its job back to the others holding it makes its next choice among the jobs no worker
    // holds; the choices after that one follow `LetAnalyzeTheSameMoveInTwoThreads` again. Taking a shared job
    // again cannot go round for good: each give-back follows a step up of the worker's level, which only grows,
    // and a job at the worker's level is searched without a give-back.
    bool gaveBackShared = false;
    for (;;) {
        u8 jobLevel = 0;
        const int job = TakeJob(EngineSettings.LetAnalyzeTheSameMoveInTwoThreads && !gaveBackShared, jobLevel);
        gaveBackShared = false;
        if (job == NoJob) break;
        bool retake = false;
        if (!CatchUp(job, jobLevel, retake)) {
            if (!retake) break;
            gaveBackShared = true;
            continue;
        }
        // A worker that ends here gives its job back. Left counted as taken, the job would be taken by no
        // other worker while `LetAnalyzeTheSameMoveInTwoThreads` is off (its move never searched, a key lost
        // when a stop for this worker alone leaves the others running), and its taker, counted off its level
        // by `GetLowestPendingJobLevel`, would hold the sea-snake wait of every other worker at level 0 for
        // good.
        if (B.Pass >= FinalPass && S.FinalPassFlag == 0) {
            GiveBack(job, true);
            break;
        }
        if (!PollSolveState()) {
            GiveBack(job, true);
            break;
        }
        const u32 cuts = P.SolveState.SkipCuts.load(std::memory_order_acquire);
        // The pass root of FindForcedMate proves a mate only by searches that no skip cut short.
        const bool forcedMatePass = (B.Heur & SH_FINDFORCEDMATE) && B.PliesLeft > 1;
        i8 r;
        {
            TSolvePhaseScope phase(&P, PassPhase());
            r = SearchJob(job);
        }
        // A node under this first move may have stopped the thread because the line was decided.
        LiftOwnThreadStop(B);
        // A line cut short by a skip request is no verdict, not even a mate (a node one ply below the
        // skip counts the put-off reply as done): the move is put off, to be searched again. The ordinary
        // search keeps no mark of where the cut was, so any skip cut meanwhile voids its mate; the
        // FindForcedMate root has judged its own proof.
        const bool skipCut = P.SolveState.SkipCuts.load(std::memory_order_acquire) != cuts;
        if (r == SR_MATE && (!skipCut || forcedMatePass)) {
            if (FoundKey(job)) return true;
            continue;
        }
        // A search of Black's replies that found no key calls the progress hook once its job's end is
        // recorded, so that the progress it shows counts that job.
        const bool bHookAfterJob = SearchedReplies && r != SR_MATE;
        // A search ended from outside answers nothing about the move: the job stays as it was.
        if (IsThreadStopped(B)) {
            GiveBack(job, true);
            if (bHookAfterJob) CallProgressHook();
            break;
        }
        i8 result = r < 0 && B.Pass >= FinalPass ? (i8)SR_NOMATE : r;
        // Under special heuristics a refutation is no verdict on the move (a heuristic verdict never refutes a
        // first move for good): it stays open for a later pass. Closed as "no mate", a first move that the
        // special heuristics pruned on its way to mate would stand refuted though it mates: a lost key.
        if (skipCut || (r == SR_NOMATE && B.Heur != 0)) result = SR_DOUBTFUL;
        // An illegal first move is no mate in every pass: that is a fact of the position, not a finding of
        // the search.
        if (IllegalMove) result = SR_NOMATE;
        EndJob(job, result, IllegalMove ? 0u : B.Heur);
        P.UpdateProgressPercent();
        if (bHookAfterJob) CallProgressHook();
    }
    C.Result.store(Found ? WorkerFoundKey : WorkerEnded);
    return Found;
}

// Under the job lock: the open job of the lowest level at or above the worker's level (the first such in
// list order; a job at level 0 at once), counted as taken.
template <bool LogMoves>
int TSolveWorker<LogMoves>::TakeJob(bool shareJobs, u8& jobLevel)
{
    TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
    int best = NoJob;
    for (size_t i = 0; i < Jobs.Moves.size(); ++i) {
        if (!Jobs.IsOpen(i) || Jobs.Levels[i] < CurrentLevel) continue;
        if (!shareJobs && Jobs.Takers[i] != 0) continue;
        if (best == NoJob || Jobs.Levels[i] < Jobs.Levels[best]) best = (int)i;
        if (Jobs.Levels[i] == 0) break;
    }
    if (best == NoJob) return NoJob;
    jobLevel = Jobs.Levels[best];
    // The level stops at 255: a byte raised past it would wrap to 0, and the job would look as if no pass had
    // started on it, searched again from the first relaxation level without end.
    if (Jobs.Levels[best] < 255) ++Jobs.Levels[best];
    ++Jobs.Takers[best];
    return best;
}

template <bool LogMoves>
void TSolveWorker<LogMoves>::GiveBack(int job, bool undoLevel)
{
    TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
    if (undoLevel && Jobs.Levels[job] > 0) --Jobs.Levels[job];
    if (Jobs.Takers[job] > 0) --Jobs.Takers[job];
}

// False when the job was decided already (by another worker), so that this result was not recorded.
template <bool LogMoves>
bool TSolveWorker<LogMoves>::EndJob(int job, i8 result, u32 heur)
{
    TMove move{0, 0, 0, 0};
    bool decided = false;
    {
        TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
        // A job decided already keeps its takers: no choice looks at a decided job's takers again.
        if (Jobs.IsOpen(job)) {
            if (Jobs.Takers[job] > 0) --Jobs.Takers[job];
            Jobs.Results[job] = result;
            move = Jobs.Moves[job];
            decided = true;
        }
    }
    if (const TFirstMoveVerdictHook hook = P.FirstMoveVerdictHook; hook && decided) hook(P, move, result, heur);
    return decided;
}

// Relaxes the worker's heuristics up to the job's level. False when the worker is to end, with `retake`
// when it is to choose another job instead (its relaxation is exhausted and others hold this one).
template <bool LogMoves>
bool TSolveWorker<LogMoves>::CatchUp(int job, u8 jobLevel, bool& retake)
{
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    while (CurrentLevel < jobLevel) {
        if (reg) reg->RemoveDoubtful(B.Heur, B.HeurParams);
        ++CurrentLevel;
        if (S.bRelaxationEnabled && (SavedHeur & SH_SEASNAKE)) WaitForFirstLevelJobs();
        // A relaxation stopped after the first solution leads into the last pass, as when nothing is left to
        // relax. Left where they are, the worker's heuristics and pass number would never change again: every
        // doubtful job would be searched once more per level under the same heuristics, and once its level
        // stops at 255 it would be taken, found doubtful and taken again for good (a hang), while the moves
        // that only the last pass decides stayed undecided.
        i8 relaxed = 0;
        if (!__atomic_load_n(&P.StopRelaxingHeuristics, __ATOMIC_ACQUIRE)) {
            TSolvePhaseScope phase(&P, TSolvePhase::Relaxation);
            relaxed = TryRelaxSpecialHeuristics(B);
        }
        if (relaxed == 0) {
            // Nothing left to relax: the last pass runs without any heuristic, so that it is exact. Under the
            // heuristics still standing, its "no mate" would close the job for good (the pass result of the
            // last pass), while those heuristics may have pruned White's way to mate.
            B.Heur = 0;
            B.HeurParams = 0;
            B.Pass = FinalPass;
            bool shared;
            {
                TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
                shared = Jobs.Takers[job] > 1;
            }
            if (shared) {
                GiveBack(job, true);
                retake = true;
                return false;
            }
            continue;
        }
        if (relaxed < 0) P.RegisterProgressUnit(B.Heur, B.HeurParams);
        S.PassHeur = B.Heur;
        B.Pass = 1;
        if (reg) reg->AddDoubtful(B.Heur, B.HeurParams);
    }
    return true;
}

// A sea-snake pass relaxes only once no open job is still at its first level (each taker counted off):
// the pattern's planned moves are tried by every worker before any of them loosens the heuristics. A stop,
// or a skip aimed at this worker above the stipulation, ends the wait; it sleeps in 10 ms steps rather than
// 100 ms ones, for this project's rule that a stop lands within 100 ms (PauseSleepMs).
template <bool LogMoves>
void TSolveWorker<LogMoves>::WaitForFirstLevelJobs()
{
    TSolveState& st = P.SolveState;
    const u16 context = (u16)S.ContextNumber;
    while (GetLowestPendingJobLevel(Jobs) == 0) {
        if (IsThreadStopped(B)) return;
        const u8 state = st.GetState();
        if (state >= SS_STOP && st.Addresses(context)) return;
        if (state == SS_SKIPMOVE && st.Addresses(context) && st.SkipDepth.load(std::memory_order_acquire) > P.StipulationPlies)
            return;
        SleepMilliseconds(PauseSleepMs);
    }
}

// The requests aimed at every thread or at this worker, before a move. False when the worker is to end.
template <bool LogMoves>
bool TSolveWorker<LogMoves>::PollSolveState()
{
    TSolveState& st = P.SolveState;
    const u16 context = (u16)S.ContextNumber;
    for (;;) {
        if (IsThreadStopped(B)) return false;
        const u8 state = st.GetState();
        if (state == SS_RUN || !st.Addresses(context)) return true;
        if (state >= SS_STOP) return false;
        if (state == SS_PAUSE) {
            while (st.GetState() == SS_PAUSE && st.Addresses(context) && !IsThreadStopped(B)) SleepMilliseconds(PauseSleepMs);
            return !IsThreadStopped(B);
        }
        // A skip at the first-move level: the move this worker is about to take is the one put off. Read
        // together with its target, so that the put-back below restores this request and no newer one.
        const TSolveState::TRequestView seen = st.ReadRequest();
        if (seen.State != SS_SKIPMOVE || (seen.Target != SS_ALL_THREADS && seen.Target != context)) continue;
        if (seen.Target == SS_ALL_THREADS)
            for (u32 slept = 0; slept < SkipForAllSleepMs && !IsThreadStopped(B); slept += SkipForAllStepMs)
                SleepMilliseconds(SkipForAllStepMs);
        // A skip another thread has put back already leaves the request that came after it standing.
        if (st.RestoreAfterSkipIfStill(seen) || !st.IsStopped()) return true;
        // A stop came meanwhile. One for this worker (or its stop level) lets it go on with the move: the
        // search meets the stop at its first poll, and a stopped search decides nothing (see Run). One for
        // another thread is waited out, and the skip's saved state put back once it is lifted.
        if (!IsThreadStopped(B)) WaitOutOtherThreadsStop(B);
        return true;
    }
}

template <bool LogMoves>
i8 TSolveWorker<LogMoves>::SearchJob(int job)
{
    const TMove move = Jobs.Moves[job];
    const u16 root = B.PliesLeft;
    IllegalMove = false;
    SearchedReplies = false;
    if ((B.Heur & SH_FINDFORCEDMATE) && root > 1) {
        S.KeptMove = S.FirstMove = move;
        S.MoveIndex[root] = S.ReplyIndex[root] = (u8)job;
        const u32 heur = B.Heur, heurParams = B.HeurParams;
        ReplaceKeepKingOnTheEdgeForQueenAndBishop(B);
        const bool mate = DispatchFindForcedMatePass<LogMoves>(B);
        B.Heur = heur;
        B.HeurParams = heurParams;
        return mate ? (i8)SR_MATE : PassResult();
    }
    if ((B.Heur & SH_ZUGZWANG) && !P.IsMoveInFirstMoveMap(move) && !P.HasRealFirstMoveEntry()) return PassResult();
    TChessboard& child = *B.PlyStack->ChildSlot(root);
    child = B;
    child.Parent = &B;
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) {
        // The search's move maker also turns down legal moves by rules of its own (a figure the single-queen
        // heuristic keeps on its blocking square, captures after which light material cannot mate): only a
        // move the window's maker refuses too, without heuristics, is illegal. A legal move refused by such
        // a rule is no verdict and goes the way of a refutation.
        child = B;
        child.Parent = &B;
        child.Heur = 0;
        TMove plain = move;
        IllegalMove = !child.MakeWhiteMoveForGUI(&plain);
        return SR_NOMATE;
    }
    S.FirstMove = move;
    S.MoveIndex[root] = S.ReplyIndex[root] = (u8)job;
    if constexpr (LogMoves) LogMoveToMovesLog(child, move, 1);
    if ((B.Heur & MoveLevelTestMask) && B.Pass == 1) {
        u32 reason = 0;
        if (IsFirstMoveCut(child, &reason)) {
            if constexpr (LogMoves) {
                // The cut's reason is printed with a doubtful result, so the worker writes that result line
                // itself: no search of the child runs to write one, and the move line written above would
                // otherwise stand in the log without a result and without the reason.
                S.DoubtfulReason = reason;
                LogNodeResultToMovesLog(child, SR_DOUBTFUL);
            }
            return PassResult();
        }
    }
    if (child.Heur & SH_SEASNAKE) {
        ClearKeyWhiteFigureAndFindForcedMateHeuristics(child);
        if (!IsMoveInProblemMoveSet(child, move)) return PassResult();
    }
    SearchedReplies = true;
    // A found key calls the progress hook once it is recorded (FoundKey); any other result once its job has
    // ended (Run).
    return SearchDefenderReplies<SM_SOLVE, LogMoves>(child);
}

// True when the worker ends here (the problem stops at its first key).
template <bool LogMoves>
bool TSolveWorker<LogMoves>::FoundKey(int job)
{
    const TMove move = Jobs.Moves[job];
    Found = true;
    C.Found.Add(move);
    EndJob(job, SR_MATE, B.Heur);
    P.UpdateProgressPercent();
    P.RecordSolvingHeuristics(B);
    if (P.SolvingMode & SMF_SINGLESOLUTION) {
        C.Result.store(WorkerFoundKey);
        return true;
    }
    if (P.StopRelaxHeuristicsOnFirstSolution) __atomic_store_n(&P.StopRelaxingHeuristics, (u8)1, __ATOMIC_RELEASE);
    if (P.SolutionFoundCallback) {
        char text[8];
        BoardMoveText(B, move, text);
        P.SolutionFoundCallback(MoveAsU32(move), text, (u32)P.Id, P.Description.c_str());
    }
    P.RecordFoundKeyMove(move);
    CallProgressHook();
    return false;
}

// The single-queen mate, before the first job: the level search of this worker's share of the root moves
// (its context number among the thread cap), level by level towards the pattern's target squares, under
// SH_SINGLEQUEENMATE alone. True when the worker is to end with the keys it proved (a single-solution
// solve); without a mate, and after one in an all-solutions solve, the worker goes on with its jobs
// under its heuristics without SH_SINGLEQUEENMATE.
template <bool LogMoves>
bool TSolveWorker<LogMoves>::RunSingleQueenLevels()
{
    if (!(B.Heur & SH_SINGLEQUEENMATE) || (B.NodeFlags & NF_GLOBAL_REGISTER_COVERED)) return false;
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    if (reg) reg->AddDoubtful(B.Heur, B.HeurParams);
    const u32 saved = S.PassHeur;
    B.Heur = SH_SINGLEQUEENMATE;
    B.HeurParams = ComputeHeurParams(B);
    TSearchState& state = B.PlyStack->SearchState;
    // Only what this search proves may become a key.
    state.List.clear();
    bool mated = false;
    {
        TSolvePhaseScope phase(&P, TSolvePhase::SingleQueen);
        for (int level = 0; level < 4 && !mated; ++level) {
            if (((S.LevelTargetFields >> (8 * level)) & 0xFF) == 255 && S.LevelTargetMode == 0) break;
            S.LevelTargetIndex = (u8)level;
            B.HeurParams = ComputeHeurParams(B);
            mated = LevelSearch(B, (u8)level) == SR_MATE;
            if (reg) reg->RemoveDoubtful(B.Heur, B.HeurParams);
            if (S.LevelTargetMode != 0) break;
        }
    }
    std::vector<TMove> keys;
    for (const u32 word : state.List) keys.push_back(TMove{(u8)word, (u8)(word >> 8), (u8)(word >> 16), (u8)(word >> 24)});
    state.List.clear();
    // A mate proved without a move named (a mate in one at the root, a register's answer) gives no key: the
    // worker would end "with a key" and none, and in a single-solution solve stop the others with no key.
    // The jobs search the moves instead.
    if (mated && !keys.empty()) {
        if (P.SolvingMode & SMF_SINGLESOLUTION) {
            for (const TMove& m : keys) C.Found.Add(m);
            Found = true;
            C.Result.store(WorkerFoundKey);
            return true;
        }
        TakeLevelSearchKeys(keys);
    }
    B.Heur = saved & ~(u32)SH_SINGLEQUEENMATE;
    B.HeurParams = ComputeHeurParams(B);
    S.PassHeur = B.Heur;
    return false;
}

// The keys of the level search in an all-solutions solve. The worker does not end here: ended, it would
// leave its jobs to the others, and if every worker's share mated no job would be searched at all and the
// keys outside the queen's moves would be lost. Each key closes its job as a mate (a worker on it now
// keeps its count of takers), is reported as a key of the solve (so that a dual or a third solution stops
// it when the options ask for it), and the worker goes on with the open jobs.
template <bool LogMoves>
void TSolveWorker<LogMoves>::TakeLevelSearchKeys(const std::vector<TMove>& keys)
{
    for (const TMove& m : keys) {
        Found = true;
        C.Found.Add(m);
        bool decided = false;
        {
            TPlatformLockGuard<TPlatformLock> guard(Jobs.Lock);
            for (size_t i = 0; i < Jobs.Moves.size(); ++i)
                if (IsSameKeyMove(Jobs.Moves[i], m) && Jobs.IsOpen(i)) {
                    Jobs.Results[i] = SR_MATE;
                    decided = true;
                }
        }
        if (const TFirstMoveVerdictHook hook = P.FirstMoveVerdictHook; hook && decided) hook(P, m, SR_MATE, B.Heur);
    }
    if (P.StopRelaxHeuristicsOnFirstSolution) __atomic_store_n(&P.StopRelaxingHeuristics, (u8)1, __ATOMIC_RELEASE);
    for (const TMove& m : keys) {
        if (P.SolutionFoundCallback) {
            char text[8];
            BoardMoveText(B, m, text);
            P.SolutionFoundCallback(MoveAsU32(m), text, (u32)P.Id, P.Description.c_str());
        }
        P.RecordFoundKeyMove(m);
    }
    CallProgressHook();
}

template <bool LogMoves>
void TSolveWorker<LogMoves>::CallProgressHook()
{
    if (TProgressCallback hook = ProgressCallback) hook(C.Root, 0);
    // The time of the last progress call is kept whether or not a hook is installed.
    S.LastProgressTick = GetTickCountMs();
}

} // namespace

void TSolveJobs::Reset(const TMove* moves, u8 count)
{
    TPlatformLockGuard<TPlatformLock> guard(Lock);
    Moves.assign(moves, moves + count);
    Results.assign(count, JobNotSearched);
    Takers.assign(count, 0);
    Levels.assign(count, 0);
}

TSolverThreadContext::~TSolverThreadContext()
{
    // The thread works on the board and ply stack of this context: it ends before they go.
    if (Thread.IsStarted()) Thread.Join();
    if (Board) Board->ReleasePlyStack();
}

void InitSolverThreadContext(TSolverThreadContext& context, TChessboard& root, TSolveJobs& jobs, u16 index, u16 threads)
{
    context.Root = &root;
    context.Jobs = &jobs;
    context.ThreadIndex = index;
    context.Board = std::make_unique<TChessboard>(root);
    context.Board->PlyStack = nullptr;
    context.Board->PlyStack = ClonePlyStack(*root.PlyStack, context.Board.get());
    TSearchStateData& d = context.Board->PlyStack->SearchState.Data;
    d.ContextNumber = (u16)index;
    d.ThreadCap = (u8)threads;
    d.StopLevel.store(0, std::memory_order_relaxed);
    d.CancelCount.store(0, std::memory_order_relaxed);
    d.OwnStop = 0;
    // Each worker of the driver opens a moves log of its own; the root's file stays with the root. Unlike a
    // launcher's worker, which starts in its launcher's file, a worker of the driver starts without a handle:
    // it carries a context number of the root's range (the first one the root's own), so holding the root's
    // handle it would take the root's file for its own and close it at its end while the driver still writes
    // to it, the root's later lines lost.
    d.MovesLogFile = nullptr;
    d.MovesLogContext = -1;
}

u8 GetLowestPendingJobLevel(TSolveJobs& jobs)
{
    TPlatformLockGuard<TPlatformLock> guard(jobs.Lock);
    // In whole numbers, the least at 0: as bytes, more takers than passes would wrap to a level near 255 and
    // hide the open job from the workers that look for the lowest level, leaving it unsearched.
    int value = 255;
    for (size_t i = 0; i < jobs.Moves.size(); ++i)
        if (jobs.IsOpen(i) && jobs.Levels[i] < value) value = jobs.Levels[i] - jobs.Takers[i];
    return (u8)std::max(0, value);
}

template <bool LogMoves>
bool SolveThreadBody(TSolverThreadContext& context)
{
    TSolveWorker<LogMoves> worker(context);
    return worker.Run();
}

template bool SolveThreadBody<false>(TSolverThreadContext&);
template bool SolveThreadBody<true>(TSolverThreadContext&);

void SolveMultithreadedWorkerThreadProc(TSolverThreadContext& context)
{
    try {
        if (EngineSettings.LogMoves) SolveThreadBody<true>(context);
        else SolveThreadBody<false>(context);
    } catch (...) {
        // A failed worker proves nothing: its job stays open and the driver reports the failure.
        context.Error = std::current_exception();
        context.Result.store(WorkerEnded);
    }
    TSearchState& state = context.Board->PlyStack->SearchState;
    state.ResetPlyArrays();
    {
        TPlatformLockGuard<TPlatformLock> guard(FinishedThreadsLock());
        ++context.Board->Problem->FinishedThreads;
    }
    SleepMilliseconds(0);
}
