// The worker scheduler's parts: the thread priorities of its workers, the quanta by the level of the node,
// the active line and the running time. (Its key sets on long mates are SchedulerKeysTest.cpp.)
#include <array>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "problems/SolveState.h"
#include "search/nodes/Scheduler.h"
#include "search/searchstate/SearchResult.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/WorkerThreads.h"
#include "tests/search/SearchTestSupport.h"

// Puts slots of a scheduler into the states a running one would give them.
struct TSchedulerTestAccess {
    enum class EState { NotStarted, Running, Paused, Done };
    static void SetSlots(TScheduler& scheduler, const std::vector<EState>& states)
    {
        int j = 0;
        for (const EState state : states) {
            TScheduler::TSlot& s = scheduler.m_Slots[j++];
            s.NotStarted.store(state == EState::NotStarted ? 1 : 0);
            s.Paused.store(state == EState::Paused ? 1 : 0);
            s.Done.store(state == EState::Done ? 1 : 0);
        }
        scheduler.m_MoveCount.store((u8)states.size());
    }
    // The slot's worker searches `board` (a board of a ply stack of its own); the slot counts as started.
    static void SetWorker(TScheduler& scheduler, u8 slot, TChessboard& board)
    {
        scheduler.m_Slots[slot].NotStarted.store(0);
        scheduler.m_Slots[slot].WorkerBoard.store(&board);
    }
    static void SetLiveCount(TScheduler& scheduler, u8 count) { scheduler.m_LiveCount.store(count); }
    static u16 NodePlies(const TScheduler& scheduler) { return scheduler.m_NodePlies; }
    static bool IsPaused(const TScheduler& scheduler) { return scheduler.m_Paused.load(); }
    // The last eight pauses and resumes of the whole scheduler, newest first.
    static void SetTimes(TScheduler& scheduler, const std::array<u64, 8>& pauses, const std::array<u64, 8>& resumes)
    {
        scheduler.m_PauseTimes = pauses;
        scheduler.m_ResumeTimes = resumes;
    }
    static void SetRepetitionValue(TScheduler& scheduler, u8 slot, u16 value) { scheduler.m_Slots[slot].RepetitionValue.store(value); }
    static void ExchangeRepetitionValue(TScheduler& scheduler, u8 slot, TChessboard& board)
    {
        scheduler.ExchangeRepetitionValue(slot, board);
    }
};

namespace {

TEST(WorkerScheduler, LowerThreadPriorityStepsDownOnce)
{
    const struct {
        TThreadPriority From, To;
    } steps[] = {{TThreadPriority::TimeCritical, TThreadPriority::Highest},
                 {TThreadPriority::Highest, TThreadPriority::AboveNormal},
                 {TThreadPriority::AboveNormal, TThreadPriority::Normal},
                 {TThreadPriority::Normal, TThreadPriority::BelowNormal},
                 {TThreadPriority::BelowNormal, TThreadPriority::Lowest},
                 {TThreadPriority::Lowest, TThreadPriority::Idle},
                 {TThreadPriority::Idle, TThreadPriority::Idle}};
    for (const auto& s : steps) EXPECT_EQ(LowerThreadPriority(s.From), s.To);
}

// The problem's priority value (a Windows one, 15 time-critical) is the first move's on the active line; every
// other worker runs two steps lower.
TEST(WorkerScheduler, WorkersOffTheActiveLineRunTwoStepsLower)
{
    const struct {
        i32 Value;
        TThreadPriority Active, Other;
    } cases[] = {{15, TThreadPriority::TimeCritical, TThreadPriority::AboveNormal},
                 {2, TThreadPriority::Highest, TThreadPriority::Normal},
                 {-1, TThreadPriority::BelowNormal, TThreadPriority::Idle},
                 {-15, TThreadPriority::Idle, TThreadPriority::Idle}};
    for (const auto& c : cases) {
        EXPECT_EQ(WorkerThreadPriority(c.Value), c.Active) << c.Value;
        EXPECT_EQ(LowerThreadPriority(LowerThreadPriority(WorkerThreadPriority(c.Value))), c.Other) << c.Value;
    }
}

// With nine scheduler levels the shallowest level gets 83 s slices and the deepest 3 s; a level beyond
// them (a forced scheduler) gets 6 s; a scheduler with no live worker gives any slot the base quantum.
TEST(WorkerScheduler, QuantumFollowsTheLevel)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 9;
    p.Problem.MultithreadingLevels = 1;
    const struct {
        u16 Depth;  // plies below the root
        int Quantum;
    } cases[] = {{2, 83}, {4, 55}, {18, 3}, {20, 6}};
    for (const auto& c : cases) {
        TChessboard owner = p.Root();
        owner.RootPliesLeft = 41;
        owner.PliesLeft = (u16)(41 - c.Depth);
        TScheduler scheduler(owner, nullptr, 0, false);
        EXPECT_EQ(scheduler.GetTimeQuantum(0), c.Quantum) << "depth " << c.Depth;
        EXPECT_EQ(scheduler.GetTimeQuantum(7), c.Quantum) << "depth " << c.Depth;
        EXPECT_EQ(scheduler.FindFirstLiveSlot(), -1);
        EXPECT_EQ(scheduler.PickSlotToRun(true), NoSlotToRun);
        EXPECT_EQ(scheduler.PickSlotToRun(false), NoSlotToRun);
        EXPECT_FALSE(scheduler.ShouldStop());
        scheduler.ShutDown();
        EXPECT_TRUE(scheduler.ShouldStop());
    }
}

// A nested scheduler is on the active line when, in every ancestor, the first started slot that is not done
// runs rather than waits paused; the ancestor's own slots decide, never those of the nested scheduler.
TEST(WorkerScheduler, ActiveLineFollowsTheAncestorsSlots)
{
    using S = TSchedulerTestAccess::EState;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    const struct {
        std::vector<S> Parent, Child;
        bool Active;
    } cases[] = {
        {{S::Running, S::Paused}, {S::NotStarted, S::NotStarted}, true},
        {{S::Done, S::Running, S::Paused}, {}, true},
        {{S::NotStarted, S::Paused, S::Running}, {}, false},
        {{S::Done, S::Paused}, {S::Running, S::NotStarted}, false},
        {{S::Running, S::Paused}, {S::Paused, S::Running}, true},
    };
    for (const auto& c : cases) {
        TChessboard parentOwner = p.Root(), childOwner = p.Root();
        childOwner.PliesLeft = (u16)(parentOwner.PliesLeft - 2);
        TScheduler parent(parentOwner, nullptr, 0, false);
        TScheduler child(childOwner, &parent, 0, false);
        TSchedulerTestAccess::SetSlots(parent, c.Parent);
        TSchedulerTestAccess::SetSlots(child, c.Child);
        EXPECT_TRUE(parent.IsOnActiveLine());
        EXPECT_EQ(child.IsOnActiveLine(), c.Active) << "case " << (&c - cases);
    }
}

// The free slot is the lowest one in which no worker was ever started: a finished worker's slot is not free
// again, a move left out before the others keeps its slot free.
TEST(WorkerScheduler, FreeSlotIsTheLowestNeverStarted)
{
    using S = TSchedulerTestAccess::EState;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    const struct {
        std::vector<S> Slots;
        int Free;
    } cases[] = {
        {{}, 0},
        {{S::Running, S::Paused}, 2},
        {{S::Done, S::Done, S::Running}, 3},
        {{S::Done, S::NotStarted, S::Running}, 1},
    };
    for (const auto& c : cases) {
        TChessboard owner = p.Root();
        TScheduler scheduler(owner, nullptr, 0, false);
        TSchedulerTestAccess::SetSlots(scheduler, c.Slots);
        EXPECT_EQ(scheduler.FindFreeSlot(), c.Free) << "case " << (&c - cases);
    }
}

// A scheduler never paused counts the whole wait as running time; the time it spends paused is left out.
// The bounds come from the clock readings around each step, so a slow machine only widens them.
TEST(WorkerScheduler, RunningTimeLeavesOutThePauses)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    TChessboard owner = p.Root();
    TScheduler scheduler(owner, nullptr, 0, false);
    const u64 t0 = GetTickCountMs();
    EXPECT_EQ(scheduler.GetRunningTimeSince(t0, 300, 0), 300u);
    EXPECT_EQ(scheduler.GetRunningTimeSince(t0, 300, 1), 0u);
    SleepMilliseconds(5);
    const u64 beforePause = GetTickCountMs();
    scheduler.SetPaused(true);
    const u64 afterPause = GetTickCountMs();
    SleepMilliseconds(30);
    const u32 ran = scheduler.GetRunningTimeSince(t0, 100000, 1);
    EXPECT_GE(ran, beforePause - t0);
    EXPECT_LE(ran, afterPause - t0);
    const u64 beforeResume = GetTickCountMs();
    scheduler.SetPaused(false);
    const u64 afterResume = GetTickCountMs();
    SleepMilliseconds(20);
    const u64 beforeAsk = GetTickCountMs();
    const u32 after = scheduler.GetRunningTimeSince(t0, 100000, 0);
    const u64 afterAsk = GetTickCountMs();
    EXPECT_GE(after, (beforePause - t0) + (beforeAsk - afterResume));
    EXPECT_LE(after, (afterPause - t0) + (afterAsk - beforeResume));
}

// Running time over eight recorded pause cycles, all after t0. The time from t0 up to the oldest recorded pause
// counts only while the scheduler runs now: paused now, the oldest entry is a resume, the time before it was
// paused, and only the eight resume-to-pause intervals (100 ms each) ran.
TEST(WorkerScheduler, RunningTimeCountsTheTimeBeforeTheOldestPauseOnlyWhileRunning)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    TScheduler scheduler(p.Root(), nullptr, 0, false);
    const u64 base = GetTickCountMs() - 10000, t0 = base - 1000;
    struct TCase {
        const char* Name;
        u64 OldestPause, OldestResume;
        u32 Least, Most;
    };
    // Entries 200 ms apart, newest first. Paused now: resumes at base + 100 + 200 i, pauses 100 ms after each.
    // Running now: pauses at base + 100 + 200 i, resumes 100 ms after each; t0 up to the oldest pause (1100 ms),
    // seven intervals of 100 ms and the newest resume (base + 1600) up to now (at least 8400 ms).
    const TCase cases[] = {
        {"paused now", base + 200, base + 100, 800, 800},
        {"running now", base + 100, base + 200, 1100 + 700 + 8400, 1100 + 700 + 8400 + 5000},
    };
    for (const TCase& c : cases) {
        std::array<u64, 8> pauses{}, resumes{};
        for (int i = 0; i < 8; ++i) {
            pauses[7 - i] = c.OldestPause + 200 * (u64)i;
            resumes[7 - i] = c.OldestResume + 200 * (u64)i;
        }
        TSchedulerTestAccess::SetTimes(scheduler, pauses, resumes);
        const u32 ran = scheduler.GetRunningTimeSince(t0, 100000, 0);
        EXPECT_GE(ran, c.Least) << c.Name;
        EXPECT_LE(ran, c.Most) << c.Name;
    }
}

// The worker's end exchanges the slot's repetition value with the worker's value at its board's ply: the slot
// gets the worker's bound, the worker's ply what the slot held.
TEST(WorkerScheduler, AWorkersEndExchangesTheRepetitionValues)
{
    TSearchProblem p, w;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    ASSERT_TRUE(w.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    TScheduler scheduler(p.Root(), nullptr, 0, false);
    TChessboard& worker = w.Root();
    TSchedulerTestAccess::SetWorker(scheduler, 0, worker);
    TSchedulerTestAccess::SetRepetitionValue(scheduler, 0, 7);
    w.State().PerPlyWord[worker.PliesLeft] = 5;
    TSchedulerTestAccess::ExchangeRepetitionValue(scheduler, 0, worker);
    EXPECT_EQ(scheduler.SlotRepetitionValue(0), 5);
    EXPECT_EQ(w.State().PerPlyWord[worker.PliesLeft], 7);
}

// The live-worker cap is the memory rule set with the options (physical memory in MiB x 20 / 100) without a
// lower bound: at 0 no worker starts, at once, and nothing counts as started or live.
TEST(WorkerScheduler, ACapOfNoWorkersStartsNone)
{
    const u32 quota = EngineSettings.SchedulerMemoryQuotaMB.load();
    EXPECT_EQ(SchedulerWorkerCap(), quota);
    EXPECT_EQ(quota, ComputeTempRegQuotaMB(20, GetMemoryStatus().TotalPhysicalBytes));
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    TScheduler scheduler(p.Root(), nullptr, 0, false);
    EngineSettings.SchedulerMemoryQuotaMB.store(0);
    EXPECT_EQ(SchedulerWorkerCap(), 0u);
    const u64 started = SchedulerWorkersStarted();
    const TChessboard& child = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
    EXPECT_FALSE(scheduler.StartWorker(child, 0, 1));
    EngineSettings.SchedulerMemoryQuotaMB.store(quota);
    EXPECT_EQ(SchedulerWorkersStarted(), started);
    EXPECT_EQ(scheduler.LiveCount(), 0);
    EXPECT_EQ(LiveSchedulerWorkers(), 0u);
}

// A move whose worker the skip rule puts off is no verdict: the wait that ends its quantum still answers
// "pending", the slot stays in the pending set, PickSlotToRun hands it back first, and the wait on it gives
// doubtful. The skip is served (the saved state is back), and the put-off worker is stopped.
TEST(WorkerScheduler, APutOffMoveComesBackDoubtfulFromThePendingSet)
{
    using S = TSchedulerTestAccess::EState;
    TSearchProblem p, w;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    ASSERT_TRUE(w.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    TChessboard& worker = w.Root();
    worker.Problem = &p.Problem;
    worker.PliesLeft = (u16)(p.Root().PliesLeft - 1);
    TScheduler scheduler(p.Root(), nullptr, 0, false);
    // Two live workers beyond the scheduler levels: slot 1 gets the 100 ms quantum.
    TSchedulerTestAccess::SetSlots(scheduler, {S::Running, S::Running});
    TSchedulerTestAccess::SetWorker(scheduler, 1, worker);
    TSchedulerTestAccess::SetLiveCount(scheduler, 2);
    ASSERT_EQ(scheduler.GetTimeQuantum(1), -1);
    ASSERT_TRUE(p.Problem.SolveState.RequestSkip(SS_ALL_THREADS, (u16)(worker.PliesLeft | 1), 1));
    EXPECT_EQ(scheduler.WaitForWorkerResult(1), SchedulerResultPending);
    EXPECT_EQ(p.Problem.SolveState.GetState(), SS_RUN);
    EXPECT_EQ(LoadStopLevel(w.State()), 2);
    EXPECT_EQ(scheduler.PickSlotToRun(false), 1);
    EXPECT_EQ(scheduler.WaitForWorkerResult(1), (u8)SR_DOUBTFUL);
    TSchedulerTestAccess::SetLiveCount(scheduler, 0);
}

// Pausing a slot pauses the scheduler that its worker waits in (the worker's outermost own scheduler) and every
// other child scheduler; the scheduler itself stays unpaused and the worker is held.
TEST(WorkerScheduler, APauseOfASlotReachesTheChildSchedulers)
{
    using S = TSchedulerTestAccess::EState;
    TSearchProblem p, w;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    ASSERT_TRUE(w.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    p.Problem.SchedulerLevels = 3;
    TScheduler parent(p.Root(), nullptr, 0, false);
    TChessboard& worker = w.Root();
    TSchedulerTestAccess::SetSlots(parent, {S::Running});
    TSchedulerTestAccess::SetWorker(parent, 0, worker);
    TChessboard childOwner = worker;
    childOwner.PliesLeft = (u16)(p.Root().PliesLeft - 2);
    // The worker's own scheduler, and one of another worker's line.
    TScheduler own(childOwner, &parent, 0, false), other(childOwner, &parent, 0, false);
    TSearchState& state = worker.PlyStack->SearchState;
    state.LevelEntries[TSchedulerTestAccess::NodePlies(parent)] = reinterpret_cast<u64>(&parent);
    state.LevelEntries[TSchedulerTestAccess::NodePlies(own)] = reinterpret_cast<u64>(&own);
    parent.SetSlotPaused(0, true, false);
    EXPECT_TRUE(TSchedulerTestAccess::IsPaused(own));
    EXPECT_TRUE(TSchedulerTestAccess::IsPaused(other));
    EXPECT_FALSE(TSchedulerTestAccess::IsPaused(parent));
    EXPECT_EQ(LoadStopLevel(state.Data), 1);
    state.LevelEntries.erase(TSchedulerTestAccess::NodePlies(own));
}

// A pause of a slot holds a running worker (stop level 0 to 1) and leaves a worker that is being stopped at its
// level: written down to 1, a stop would become a pause and the worker would search on once resumed.
TEST(WorkerScheduler, APauseOfASlotNeverLowersAStop)
{
    using S = TSchedulerTestAccess::EState;
    const struct {
        u8 Before, After;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.Before);
        TSearchProblem p, w;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
        ASSERT_TRUE(w.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
        TScheduler scheduler(p.Root(), nullptr, 0, false);
        TChessboard& worker = w.Root();
        TSchedulerTestAccess::SetSlots(scheduler, {S::Running});
        TSchedulerTestAccess::SetWorker(scheduler, 0, worker);
        TSearchStateData& d = worker.PlyStack->SearchState.Data;
        d.StopLevel.store(c.Before);
        scheduler.SetSlotPaused(0, true, false);
        EXPECT_EQ(LoadStopLevel(d), c.After);
    }
}

// Stopping a scheduler stops its workers and, through their maps, the schedulers they own; each worker's map
// then forgets the stopped scheduler (its own schedulers stay there, for their owner to shut down).
TEST(WorkerScheduler, AStopReachesTheWorkersSchedulersAndLeavesTheirMaps)
{
    TSearchProblem p, w;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    ASSERT_TRUE(w.SetUp("7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9, error)) << error;
    TChessboard nestedOwner = w.Root();
    nestedOwner.PliesLeft = (u16)(p.Root().PliesLeft - 2);
    TScheduler nested(nestedOwner, nullptr, 0, false);
    TScheduler scheduler(p.Root(), nullptr, 0, false);
    TChessboard& worker = w.Root();
    TSchedulerTestAccess::SetWorker(scheduler, 0, worker);
    TSearchState& state = worker.PlyStack->SearchState;
    const u16 plies = TSchedulerTestAccess::NodePlies(scheduler), nestedPlies = TSchedulerTestAccess::NodePlies(nested);
    state.LevelEntries[plies] = reinterpret_cast<u64>(&scheduler);
    state.LevelEntries[nestedPlies] = reinterpret_cast<u64>(&nested);
    scheduler.RaiseStop();
    EXPECT_TRUE(scheduler.ShouldStop());
    EXPECT_TRUE(nested.ShouldStop());
    EXPECT_EQ(LoadStopLevel(state.Data), 2);
    EXPECT_NE(LoadCancelCount(state.Data), 0);
    EXPECT_EQ(state.LevelEntries.count(plies), 0u);
    EXPECT_EQ(state.LevelEntries.count(nestedPlies), 1u);
    state.LevelEntries.erase(nestedPlies);
}

} // namespace
