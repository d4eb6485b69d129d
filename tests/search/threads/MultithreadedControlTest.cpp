// Stop, pause, resume and skip requests fired at random from another thread while the multithreaded solve
// driver runs eight workers with a multithreading level below the first moves: no request hangs the solve,
// and the stop that closes each run always ends it; the progress panel's moves box painted while they search.
// Also run under ThreadSanitizer.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "search/nodes/Scheduler.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/driver/SolveProblem.h"
#include "searchthreads/FindMateLaunchers.h"
#include "searchthreads/MultithreadedSolve.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressHover.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/ThreadWaits.h"

namespace {

// Rook against king with no mate in thirteen: seconds of search on eight threads unless stopped; the nodes
// of the second level have enough plies left to be split over threads.
constexpr const char* LongSearchFen = "8/8/8/4k3/8/8/8/4K2R w - - 0 1";
constexpr int LongSearchMoves = 13;
// Nodes the workers may still count after a pause before their next polls hold them: far more than lie
// between two polls of eight threads, far fewer than a solve that was not held counts.
constexpr u64 NodesAfterPause = 100'000;
// Nodes a launcher's workers may still count after a skip ends their node: the launcher sees the skip at its
// next poll and stops every worker (eight on each of three levels), each of which sees its stop at its own
// next poll; on a busy machine the threads between wait for the processor, so far more than between two polls.
// Still far fewer than the search counts when the skip is not served: it then runs for seconds.
constexpr u64 NodesAfterLauncherSkip = 1'000'000;

// A problem prepared as the solving control prepares it, solved on a thread of its own. The solve is
// begun before the thread starts, so that no request of the test can come before it. The waits are for
// events only: a solve that hangs leaves the test to the run's time limit. A test that ends early stops
// the solve itself.
class TRunningSolve {
public:
    TRunningSolve(const char* fen, int n, int threads, bool all, u8 schedulerLevels = 0, u8 multithreadingLevels = 2,
                  bool quickerMateOff = false, bool heuristicsOff = false)
    {
        std::string error;
        EXPECT_TRUE(Fen.SetUp(fen, n, error)) << error;
        TProblemContext& p = Fen.Problem();
        CheckStartPositionForTask(*p.StartBoard, p.Plies, true, nullptr);
        SetUpTemporaryRegisterForSolve(p);
        p.SolvingMode = all ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        p.Threads = (u8)threads;
        p.MultithreadingLevels = multithreadingLevels;
        p.SchedulerLevels = schedulerLevels;
        p.StartBoard->PlyStack->SearchState.Data.QuickerMateOff = quickerMateOff ? 1 : 0;
        p.bSpecialHeuristicsOff = heuristicsOff ? 1 : 0;
        p.SolveState.BeginSolve();
        Thread = std::thread([this] {
            TProblemContext& problem = Fen.Problem();
            try {
                Result = SolveMultithreaded<false>(problem.StartBoard, problem.Plies, &Keys, false);
            } catch (...) {
                Failed = true;
            }
            Done.store(true);
        });
    }
    ~TRunningSolve()
    {
        if (!Done.load()) State().RequestStop();
        Thread.join();
    }
    void WaitUntilDone()
    {
        WaitUntil([this] { return Done.load(); });
    }
    u64 Nodes() { return Fen.Problem().NodeCounter.load(); }
    TSolveState& State() { return Fen.Problem().SolveState; }

    TFenProblem Fen;
    TKeyMoveList Keys;
    i8 Result = -1;
    bool Failed = false;
    std::atomic<bool> Done{false};
    std::thread Thread;
};

void FireRandomRequest(TSolveState& state, std::mt19937& rng)
{
    const int kind = (int)(rng() % 4);
    const u16 target = rng() % 3 == 0 ? SS_ALL_THREADS : (u16)(rng() % 80);
    switch (kind) {
    case 0: state.Pause(target); break;
    case 1: state.Resume(); break;
    case 2: state.RequestSkip(target, (u16)(1 + rng() % (2 * LongSearchMoves)), (u8)(rng() % 3)); break;
    default: state.Resume(); break;
    }
}

// With the scheduler the defender nodes' quicker-mate analysis is switched off: its probes (which never
// split) would take the whole of each short run of this search without a mate, and the scheduler would
// never be reached.
void FireRandomRequestsAtSolves(u8 schedulerLevels)
{
    std::mt19937 rng(20261217);
    int fired = 0;
    int runs = 0;
    while (fired < 1000) {
        TRunningSolve solve(LongSearchFen, LongSearchMoves, 8, true, schedulerLevels, 2, schedulerLevels != 0);
        // The first run with the scheduler lets it start before the requests: on a loaded machine (or under
        // a sanitizer) the short runs could otherwise all end before the scheduler's levels are reached.
        if (schedulerLevels != 0 && runs == 0) {
            const u64 started = SchedulerWorkersStarted();
            WaitUntil([&] { return SchedulerWorkersStarted() > started || solve.Done.load(); });
        }
        const int burst = 100 + (int)(rng() % 150);
        for (int k = 0; k < burst && fired < 1000 && !solve.Done.load(); ++k, ++fired) {
            FireRandomRequest(solve.State(), rng);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        }
        solve.State().RequestStop();
        SCOPED_TRACE("run " + std::to_string(runs) + " after " + std::to_string(fired) + " requests");
        solve.WaitUntilDone();
        EXPECT_FALSE(solve.Failed);
        EXPECT_TRUE(solve.State().IsStopped()) << "the stop was lowered";
        EXPECT_EQ(solve.Result, 0) << "rook against king has no mate in thirteen";
        EXPECT_TRUE(solve.Keys.Empty());
        ++runs;
    }
    EXPECT_GE(runs, 4);
}

TEST(MultithreadedSolveControl, RandomRequestsNeitherHangNorLoseTheStop) { FireRandomRequestsAtSolves(0); }

// The same with the worker scheduler on the levels below the split levels: its paused and running
// workers answer every request, and a stop ends the whole tree of schedulers.
TEST(MultithreadedSolveControl, RandomRequestsWithSchedulerLevels)
{
    const u64 started = SchedulerWorkersStarted();
    FireRandomRequestsAtSolves(3);
    EXPECT_GT(SchedulerWorkersStarted(), started) << "the scheduler took no part";
    EXPECT_EQ(LiveSchedulerWorkers(), 0u);
}

// A pause of the whole solve holds every worker, the launchers' and the schedulers' threads included:
// the node count comes to a standstill while it lasts, and the solve goes on after the resume.
void ExpectPauseHoldsEveryWorker(u8 schedulerLevels)
{
    TRunningSolve solve(LongSearchFen, LongSearchMoves, 8, true, schedulerLevels);
    WaitUntil([&] { return solve.Nodes() > 0; });
    const u64 atPause = solve.Nodes();
    ASSERT_TRUE(solve.State().Pause(SS_ALL_THREADS));
    ASSERT_TRUE(WaitUntilCountStandsStill([&] { return solve.Nodes(); }, atPause, NodesAfterPause))
        << "the solve went on while paused";
    const u64 held = solve.Nodes();
    EXPECT_FALSE(solve.Done.load());
    ASSERT_TRUE(solve.State().Resume());
    WaitUntil([&] { return solve.Nodes() > held || solve.Done.load(); });
    EXPECT_GT(solve.Nodes(), held);
    solve.State().RequestStop();
}

TEST(MultithreadedSolveControl, PauseHoldsEveryWorker) { ExpectPauseHoldsEveryWorker(0); }
TEST(MultithreadedSolveControl, PauseHoldsEverySchedulerWorker) { ExpectPauseHoldsEveryWorker(3); }

// Solves that end by themselves, with the launchers' level on, for the thread sanitizer: single and
// all solutions.
TEST(MultithreadedSolveControl, SolvesEndWithTheirKeys)
{
    for (const bool all : {false, true}) {
        TRunningSolve solve(kCorpusMates[6].Fen, kCorpusMates[6].N, 4, all);
        solve.WaitUntilDone();
        EXPECT_EQ(solve.Result, 1);
        ASSERT_EQ(solve.Keys.Size(), 1u);
        EXPECT_EQ(MoveName(solve.Keys.Moves[0]), "d7d8");
    }
}

// The progress panel's moves box while eight threads search: the threads copy their own nodes' move lists
// into the thread lines when they report, and this thread hovers a line and paints its box from the copies,
// again and again, under the status lock as the window's paint does. The clock handed to the reports moves on
// half a second at each one, so that every report is a full update and copies are taken as often as the
// engine reports. Under ThreadSanitizer a copy taken of another thread's list would show as a race.
std::atomic<int> MovesBoxProblemId{0};
std::atomic<u64> MovesBoxClock{0};

struct TMovesBoxPaint {
    int Cells = 0;      // moves drawn; 0 while no line carries a copy
    int Malformed = 0;  // moves of a copy that are no moves
    u64 Nodes = 0;      // the node count of the update the copies came with
};

TMovesBoxPaint PaintMovesBoxOnce()
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    TMovesBoxPaint paint;
    paint.Nodes = ProgressDisplay.ShownNodes;
    std::vector<TProgressMoveLine>& lines = ProgressDisplay.MoveLines;
    size_t deepest = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].HoverRect = TPanelBox{};
        if (!lines[i].PlyMoves.empty()) deepest = i;
    }
    if (deepest == lines.size()) return paint;
    // The mouse rests on the deepest line with moves: the hover test picks it as the painter placed it.
    ProgressDisplay.PanelRect = TPanelBox{0, 0, 190, 337};
    lines[deepest].HoverRect = TPanelBox{0, 0, 60, 14};
    bool bChanged = false;
    EXPECT_TRUE(HitTestProgressPanel(10, 5, bChanged));
    EXPECT_EQ(ProgressDisplay.HoveredThreadLine, deepest);
    const TProgressMoveLine& line = lines[deepest];
    const int count = (int)line.PlyMoves.size();
    for (int j = 0; j < count; ++j) {
        std::string text;
        if (!FormatMovesBoxMove(line.PlyMoves[(size_t)j], text)) ++paint.Malformed;
        else ++paint.Cells;
        (void)MovesBoxMoveColour(j, line.PlyCurrent, line.PlyLimit, count);
    }
    return paint;
}

// Without special heuristics the search reaches its deep nodes at once (the choice of heuristics would take
// most of a second before the first line).
TEST(MultithreadedSolveControl, MovesBoxPaintedWhileEightThreadsSearch)
{
    TRunningSolve solve(LongSearchFen, LongSearchMoves, 8, true, 0, 2, false, true);
    MovesBoxProblemId = solve.Fen.Problem().Id;
    BeginProblemProgress(MovesBoxProblemId);
    ProgressDisplay.LastUpdateTick = 0;  // the test's own clock below
    SetShownProblemQuery([](int& id) {
        id = MovesBoxProblemId.load();
        return true;
    });
    ProgressCallback = [](const TChessboard* board, unsigned long long threadKey) {
        UpdateProgressDisplay(board, threadKey, MovesBoxClock.fetch_add(500) + 500);
    };
    // Paints from fresh copies: the node count of the update changed since the paint before.
    int freshPaints = 0, malformed = 0;
    u64 lastNodes = 0;
    WaitUntil([&] {
        const TMovesBoxPaint paint = PaintMovesBoxOnce();
        malformed += paint.Malformed;
        if (paint.Cells > 0 && paint.Nodes != lastNodes) ++freshPaints;
        lastNodes = paint.Nodes;
        return freshPaints >= 20 || solve.Done.load();
    });
    solve.State().RequestStop();
    solve.WaitUntilDone();
    ProgressCallback = nullptr;
    SetShownProblemQuery(nullptr);
    {
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        ProgressDisplay.MoveLines.clear();
        RefreshHoveredThreadLine();
    }
    EXPECT_FALSE(solve.Failed);
    EXPECT_EQ(freshPaints, 20) << "the solve ended before the box was painted from fresh copies";
    EXPECT_EQ(malformed, 0) << "a copied list held moves no node made";
    EXPECT_EQ(solve.Result, 0);
}

} // namespace

// A mate in nine whose nodes two plies below the root time-slice their moves: one and four threads, both
// solving modes, end by themselves with a key of the plain search. Without special heuristics: a heuristic
// pass would settle the rook ending before the scheduler's levels are reached.
// The progress-source switches of the scheduler workers' ends, as the window's hook receives them.
struct TSourceSwitch {
    const TSearchState* From;
    const TSearchState* To;
    bool FromWorker;  // the state switched from is a scheduler worker's
};
std::mutex SourceSwitchLock;
std::vector<TSourceSwitch> SourceSwitches;
const TSearchState* RecordSourceSwitch(const TSearchState* from, const TSearchState* to)
{
    std::lock_guard<std::mutex> guard(SourceSwitchLock);
    SourceSwitches.push_back({from, to, from && from->Data.SchedulerKey != 0});
    return nullptr;
}

// Also: every worker hands the panel's watched source on twice, when its search ends and when its scheduler
// shuts down, each time from its own search state to another one (or, at its end below a worker, to none).
static void ExpectSchedulerSolveEndsWithItsKeys(int threads, bool all)
{
    const u64 started = SchedulerWorkersStarted();
    SourceSwitches.clear();
    SetSchedulerWorkerEndHook(&RecordSourceSwitch);
    // Blocked pawn pairs make it a position of more than seven men: the choice marks the root of a smaller
    // one (node flag 0x2), and the nodes of the levels the scheduler would take then search their moves
    // themselves.
    TRunningSolve solve("7k/5K2/8/p2p2p1/P2P2P1/8/8/6R1 w - - 0 1", 9, threads, all, 3, 1, false, true);
    solve.WaitUntilDone();
    SetSchedulerWorkerEndHook(nullptr);
    {
        std::lock_guard<std::mutex> guard(SourceSwitchLock);
        EXPECT_EQ(SourceSwitches.size(), 2 * (SchedulerWorkersStarted() - started)) << threads << " threads";
        for (const TSourceSwitch& s : SourceSwitches) {
            EXPECT_TRUE(s.FromWorker);
            EXPECT_NE(s.From, s.To);
        }
    }
    EXPECT_FALSE(solve.Failed);
    EXPECT_EQ(solve.Result, 1);
    std::vector<std::string> keys;
    for (size_t k = 0; k < solve.Keys.Size(); ++k) keys.push_back(MoveName(solve.Keys.Moves[k]));
    std::sort(keys.begin(), keys.end());
    const std::vector<std::string> expected{"f7e6", "f7e7", "f7e8", "f7f6", "f7f8", "f7g6", "g1a1", "g1b1",
                                            "g1c1", "g1d1", "g1e1", "g1f1", "g1g2", "g1g3", "g1h1"};
    if (all) {
        EXPECT_EQ(keys, expected) << threads << " threads";
    } else {
        EXPECT_EQ(keys.size(), 1u) << threads << " threads";
    }
    if (all) {
        EXPECT_GT(SchedulerWorkersStarted(), started) << "the scheduler took no part";
    }
}

// Under the thread sanitizer only the runs with several threads: the one-thread runs check nothing a data
// race could hide, and they cost most of the time there.
#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#else
constexpr bool UnderThreadSanitizer = false;
#endif

TEST(MultithreadedSolveControl, SchedulerSolveOnOneThreadEndsWithItsKeys)
{
    if (UnderThreadSanitizer) GTEST_SKIP() << "one thread: nothing for the thread sanitizer";
    ExpectSchedulerSolveEndsWithItsKeys(1, false);
    ExpectSchedulerSolveEndsWithItsKeys(1, true);
}

TEST(MultithreadedSolveControl, SchedulerSolveOnFourThreadsEndsWithItsKey)
{
    ExpectSchedulerSolveEndsWithItsKeys(4, false);
}

TEST(MultithreadedSolveControl, SchedulerSolveOnFourThreadsEndsWithAllKeys)
{
    // Under the thread sanitizer on two cores the all-solutions run takes tens of minutes; the single-solution
    // run above puts the same scheduler threads under it.
    if (UnderThreadSanitizer) GTEST_SKIP() << "the single-solution run covers it under the thread sanitizer";
    ExpectSchedulerSolveEndsWithItsKeys(4, true);
}

// ---------------------------------------------------------------------------------------------------------
// The user's requests aimed at a core-search launcher alone: its workers run under context numbers of their
// own, so the launcher passes a pause and a skip aimed at it on to them.

namespace {

// A launching node of the rook ending without a mate in thirteen (seconds of search for eight workers): the
// root copied into the slot a parent would have built it in, on thread 0 with eight threads per level.
// Eight workers of one launching node slow down a thousandfold under the thread sanitizer on a small machine
// (minutes for each request): there the launcher's requests run through the FindForcedMate launcher's tests
// and the random requests above.
#define KV_SKIP_CORE_LAUNCH_UNDER_TSAN() \
    if (UnderThreadSanitizer) GTEST_SKIP() << "minutes under the thread sanitizer"

class TCoreLaunch {
public:
    TCoreLaunch()
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(LongSearchFen, LongSearchMoves, error)) << error;
        P.Problem.Threads = 1;
        P.Problem.MultithreadingLevels = 3;
        TSearchStateData& s = P.State();
        s.ThreadCap = 8;
        s.ContextNumber = 0;
        s.RootBoard = &P.Root();
        TChessboard& root = P.Root();
        Moves = P.LegalFirstMoves();
        Node = &root.PlyStack->Snapshots[root.PliesLeft + 1];
        *Node = root;
        Node->Parent = nullptr;
        P.Problem.SolveState.BeginSolve();
        Thread = std::thread([this] {
            Result = FindMateMultithreadingLevel<SM_SOLVE, false>(*Node, (u8)Moves.size(), Moves.data(), false);
            Done.store(true);
        });
    }
    ~TCoreLaunch()
    {
        if (!Done.load()) State().RequestStop();
        Thread.join();
    }
    TSolveState& State() { return P.Problem.SolveState; }
    u64 Nodes() { return P.Problem.NodeCounter.load(); }
    u16 NodePlies() const { return Node->PliesLeft; }

    TSearchProblem P;
    std::vector<TMove> Moves;
    TChessboard* Node = nullptr;
    std::atomic<int> Result{-100};
    std::atomic<bool> Done{false};
    std::thread Thread;
};

// A pause aimed at the launching thread holds its workers (the node count stands still) until the resume.
TEST(CoreSearchLauncherRequests, PauseOfTheLaunchingThreadHoldsItsWorkers)
{
    KV_SKIP_CORE_LAUNCH_UNDER_TSAN();
    TCoreLaunch launch;
    WaitUntil([&] { return launch.Nodes() > 20'000 || launch.Done.load(); });
    ASSERT_FALSE(launch.Done.load()) << "the search ended before the pause";
    ASSERT_TRUE(launch.State().Pause(0));
    // Eight workers on each of three levels: the pause reaches the last of them only through the launchers between.
    EXPECT_TRUE(WaitUntilCountComesToRest([&] { return launch.Nodes(); })) << "the pause did not reach the workers";
    ASSERT_FALSE(launch.Done.load()) << "the search ended instead of being held";
    const u64 held = launch.Nodes();
    ASSERT_TRUE(launch.State().Resume());
    WaitUntil([&] { return launch.Nodes() > held + 1000 || launch.Done.load(); });
    launch.State().RequestStop();
    WaitUntil([&] { return launch.Done.load(); });
    EXPECT_EQ(launch.Result.load(), SR_NOMATE);
}

// A skip of a move above the launching node ends the node: its workers stop, and the skip stays for a node
// above to serve (here none).
TEST(CoreSearchLauncherRequests, SkipAboveTheLaunchingNodeEndsIt)
{
    KV_SKIP_CORE_LAUNCH_UNDER_TSAN();
    TCoreLaunch launch;
    WaitUntil([&] { return launch.Nodes() > 20'000 || launch.Done.load(); });
    ASSERT_FALSE(launch.Done.load()) << "the search ended before the skip";
    const u64 atSkip = launch.Nodes();
    ASSERT_TRUE(launch.State().RequestSkip(0, (u16)(launch.NodePlies() + 2), 0));
    WaitUntil([&] { return launch.Done.load(); });
    // The count may fall back a little (probes take their nodes back off it): only a rise counts.
    const u64 after = launch.Nodes();
    EXPECT_LT(after > atSkip ? after - atSkip : 0, NodesAfterLauncherSkip) << "the workers searched on after the skip";
    EXPECT_EQ(launch.State().GetState(), SS_SKIPMOVE);
    EXPECT_EQ(launch.State().GetTarget(), 0);
}

// A skip of the launching node's own move goes to a worker, which serves it in its line: the saved state
// comes back while the launch goes on (only a worker can serve it: the launcher does not serve skips).
TEST(CoreSearchLauncherRequests, SkipAtTheLaunchingNodeIsServedByAWorker)
{
    KV_SKIP_CORE_LAUNCH_UNDER_TSAN();
    TCoreLaunch launch;
    WaitUntil([&] { return launch.Nodes() > 20'000 || launch.Done.load(); });
    ASSERT_FALSE(launch.Done.load()) << "the search ended before the skip";
    ASSERT_TRUE(launch.State().RequestSkip(0, launch.NodePlies(), 1));
    WaitUntil([&] { return launch.State().GetState() == SS_RUN || launch.Done.load(); });
    EXPECT_EQ(launch.State().GetState(), SS_RUN) << "the skip was never served";
}

} // namespace
