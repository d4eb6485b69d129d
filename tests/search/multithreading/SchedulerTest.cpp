// The worker scheduler: long mates whose upper White nodes time-slice their moves over worker threads
// give exactly the keys of the plain search, on one, two and eight threads, in both solving modes, and
// also when the process may hold a single scheduler worker (the nodes then search most moves
// themselves). The quanta follow the level of the node.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "search/multithreading/Scheduler.h"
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
};

namespace {

// Mates in nine (and one without): their White nodes two and four plies below the root have enough
// plies left for the scheduler, and each solves within a second or two.
struct TLongCase {
    const char* Fen;
    int N;
};
constexpr TLongCase kLongCases[] = {
    {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 9},
    {"7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 9},
    {"8/8/8/8/8/8/1k6/R3K3 w - - 0 1", 9},
};

struct TRun {
    std::vector<std::string> Keys;
    std::string Result;
    unsigned long long SchedulerWorkers = 0;
};

TRun Solve(const TLongCase& c, int threads, bool all, int schedulerLevels)
{
    TFenProblem fen;
    std::string error;
    EXPECT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
    TSolveRunOptions options;
    options.Threads = threads;
    options.bAllSolutions = all;
    options.SchedulerLevels = schedulerLevels;
    // The exact search alone: a heuristic pass settles these endings before the scheduler's levels are
    // reached, and the test is about the scheduler.
    options.bNoHeuristics = true;
    const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
    TRun run;
    run.Result = report.Result + " " + report.Error;
    for (const TMove& m : report.KeyMoves) run.Keys.push_back(MoveName(m));
    std::sort(run.Keys.begin(), run.Keys.end());
    run.SchedulerWorkers = report.SchedulerWorkers;
    return run;
}

// The plain search's answer, solved once per case.
const TRun& PlainRun(const TLongCase& c)
{
    static std::map<const TLongCase*, TRun> runs;
    auto it = runs.find(&c);
    if (it == runs.end()) it = runs.emplace(&c, Solve(c, 1, true, 0)).first;
    return it->second;
}

void ExpectSameKeys(int threads, bool all, const char* what)
{
    // On one thread the scheduler must have taken part in the run of at least one case: where the Black
    // nodes' quicker-mate analysis proves the short mates first (the rook ending), its levels may not be
    // reached at all.
    unsigned long long schedulerWorkers = 0;
    for (const TLongCase& c : kLongCases) {
        const TRun& plain = PlainRun(c);
        const TRun scheduled = Solve(c, threads, all, 3);
        if (all) {
            EXPECT_EQ(scheduled.Keys, plain.Keys) << c.Fen << " " << what << ": " << scheduled.Result;
        } else if (plain.Keys.empty()) {
            EXPECT_TRUE(scheduled.Keys.empty()) << c.Fen << " " << what;
        } else {
            ASSERT_EQ(scheduled.Keys.size(), 1u) << c.Fen << " " << what << ": " << scheduled.Result;
            EXPECT_NE(std::find(plain.Keys.begin(), plain.Keys.end(), scheduled.Keys[0]), plain.Keys.end()) << c.Fen;
        }
        EXPECT_EQ(scheduled.Result.substr(0, 4), plain.Result.substr(0, 4)) << c.Fen << " " << what;
        schedulerWorkers += scheduled.SchedulerWorkers;
    }
    if (threads == 1) EXPECT_GT(schedulerWorkers, 0u) << what << ": the scheduler took no part in any case";
}

// One instance per thread count, so that the test command can run them side by side.
class SchedulerThreads : public ::testing::TestWithParam<int> {};

TEST_P(SchedulerThreads, FindsThePlainKeys)
{
    for (const bool all : {true, false}) ExpectSameKeys(GetParam(), all, all ? "all solutions" : "one solution");
}

INSTANTIATE_TEST_SUITE_P(WorkerScheduler, SchedulerThreads, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// With room for one scheduler worker in the process, every other start fails: the node waits for the
// live worker, tries again, and searches the move itself when nothing is live.
TEST(WorkerScheduler, WorkerCapFallsBackToTheNodesOwnSearch)
{
    SetSchedulerWorkerCap(1);
    ExpectSameKeys(1, true, "cap 1");
    ExpectSameKeys(8, true, "cap 1, 8 threads");
    SetSchedulerWorkerCap(0);
    EXPECT_GE(SchedulerWorkerCap(), 1u);
    EXPECT_EQ(LiveSchedulerWorkers(), 0u);
}

TEST(WorkerScheduler, LowerThreadPriorityStepsDownOnce)
{
    const struct {
        TThreadPriority From, To;
    } steps[] = {{TThreadPriority::Highest, TThreadPriority::AboveNormal},
                 {TThreadPriority::AboveNormal, TThreadPriority::Normal},
                 {TThreadPriority::Normal, TThreadPriority::BelowNormal},
                 {TThreadPriority::BelowNormal, TThreadPriority::Lowest},
                 {TThreadPriority::Lowest, TThreadPriority::Idle},
                 {TThreadPriority::Idle, TThreadPriority::Idle}};
    for (const auto& s : steps) EXPECT_EQ(LowerThreadPriority(s.From), s.To);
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

} // namespace
