// The solve state as the threads of a solve share it: its transitions never lose a stop, a served skip
// puts back exactly what it saved and nothing newer, the driver and the nodes put off a move the same way,
// and a thread's own stop ends that thread's line only. Runs in the ThreadSanitizer stage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "problems/SolveState.h"
#include "search/nodes/Scheduler.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/searchstate/SolveStatePolling.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/ThreadWaits.h"

namespace {

TEST(SolveState, TransitionsNeverLoseAStop)
{
    TSolveState s;
    EXPECT_TRUE(s.Raise(SS_STOP, 7));
    EXPECT_FALSE(s.Raise(SS_STOP, 8));           // a stop of another thread is not taken over
    EXPECT_TRUE(s.Raise(SS_STOP, SS_ALL_THREADS));  // but widened to all threads
    EXPECT_EQ(s.GetTarget(), SS_ALL_THREADS);
    EXPECT_FALSE(s.SetIfNotStopped(SS_RUN, SS_ALL_THREADS));
    EXPECT_FALSE(s.ResetToRunIfNotStopped());
    EXPECT_FALSE(s.Resume());
    EXPECT_FALSE(s.Pause(SS_ALL_THREADS));
    EXPECT_FALSE(s.RequestSkip(SS_ALL_THREADS, 5, 0));
    EXPECT_FALSE(s.ClearSkipRequest());
    EXPECT_FALSE(s.LiftThreadStop(7));
    EXPECT_TRUE(s.IsStopped());
    s.BeginSolve();
    EXPECT_EQ(s.GetState(), SS_RUN);

    EXPECT_TRUE(s.Pause(3));
    EXPECT_TRUE(s.Raise(SS_STOP, 3));
    EXPECT_TRUE(s.LiftThreadStop(3));
    EXPECT_TRUE(s.RequestSkip(SS_ALL_THREADS, 5, 1));
    EXPECT_EQ(s.SavedState, SS_RUN);
    EXPECT_FALSE(s.RequestSkip(SS_ALL_THREADS, 3, 1));  // one skip at a time
    s.RequestStop();
    EXPECT_EQ(s.StopRequested.load(), 1);
    EXPECT_FALSE(s.SetIfNotStopped(s.SavedState, s.SavedTarget));
    EXPECT_TRUE(s.IsStopped());

    // Many threads resetting to run while one stops: the stop always survives.
    for (int round = 0; round < 20; ++round) {
        TSolveState shared;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    shared.ResetToRunIfNotStopped();
                    shared.ClearSkipRequest();
                    shared.Resume();
                }
            });
        threads.emplace_back([&] { shared.RequestStop(); });
        for (auto& t : threads) t.join();
        EXPECT_TRUE(shared.IsStopped());
    }
}

TEST(SolveState, ServedSkipPutsBackWhatItSavedAndNothingNewer)
{
    // The skip saved a pause: serving it pauses again.
    TSolveState paused;
    ASSERT_TRUE(paused.Pause(SS_ALL_THREADS));
    ASSERT_TRUE(paused.RequestSkip(SS_ALL_THREADS, 5, 0));
    EXPECT_TRUE(paused.RestoreAfterSkip());
    EXPECT_EQ(paused.GetState(), SS_PAUSE);

    // A stop that came while the skip was pending stays.
    TSolveState stopped;
    ASSERT_TRUE(stopped.RequestSkip(SS_ALL_THREADS, 5, 0));
    stopped.StopAllThreads();
    EXPECT_FALSE(stopped.RestoreAfterSkip());
    EXPECT_TRUE(stopped.IsStopped());

    // Two threads serve one skip: the later one finds the pause the user asked for after the first one
    // served it, and leaves it; so does it with a new skip.
    TSolveState shared;
    ASSERT_TRUE(shared.RequestSkip(SS_ALL_THREADS, 5, 0));
    EXPECT_TRUE(shared.RestoreAfterSkip());
    ASSERT_TRUE(shared.Pause(4));
    EXPECT_FALSE(shared.RestoreAfterSkip());
    EXPECT_EQ(shared.GetState(), SS_PAUSE);
    EXPECT_EQ(shared.GetTarget(), 4);
    ASSERT_TRUE(shared.Resume());
    ASSERT_TRUE(shared.RequestSkip(7, 3, 1));
    EXPECT_TRUE(shared.RestoreAfterSkip());
    ASSERT_TRUE(shared.RequestSkip(SS_ALL_THREADS, 9, 2));
    EXPECT_EQ(shared.GetState(), SS_SKIPMOVE);
    EXPECT_EQ(shared.SkipDepth.load(), 9);
}

TEST(SolveState, ServingASkipPutsOffTheMoveWithItsParallelEntries)
{
    struct Case {
        const char* name;
        u8 mode;
        bool reorder;
        int index;
        std::vector<int> order;  // the move numbers afterwards
        int indexAfter;
    };
    const Case cases[] = {
        {"mode 0 keeps the order", 0, true, 2, {0, 1, 2, 3}, 2},
        {"mode 1 swaps with the next move", 1, true, 2, {0, 2, 1, 3}, 1},
        {"mode 2 moves it to the end", 2, true, 2, {0, 2, 3, 1}, 1},
        {"no move before the first", 1, true, 0, {0, 1, 2, 3}, 0},
        {"a node that may not reorder", 2, false, 2, {0, 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        TSolveState st;
        ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, 5, c.mode));
        TMove moves[4] = {};
        i8 results[4];
        for (int i = 0; i < 4; ++i) {
            moves[i].From = (u8)i;
            results[i] = (i8)(10 + i);
        }
        int index = c.index;
        ServeSkipRequest(st, c.reorder, index, 4, moves, results);
        EXPECT_EQ(index, c.indexAfter) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(moves[i].From, c.order[i]) << c.name << " at " << i;
            EXPECT_EQ(results[i], 10 + c.order[i]) << c.name << ": the result left its move at " << i;
        }
        EXPECT_EQ(st.GetState(), SS_PAUSE) << c.name;  // what the request saved
    }
}

// A served skip whose restore met a stop aimed at another thread: the thread waits that stop out and then
// puts back what the skip saved (here the user's pause); a stop for all threads, or its own stop level, ends
// the wait instead.
TEST(SolveState, RestoreThatMeetsAnotherThreadsStopWaitsItOut)
{
    enum TEnding { LiftTheOtherStop, StopAll, StopLevel };
    struct Case {
        const char* name;
        TEnding ending;
        int expected;
        u8 stateAfter;
    };
    const Case cases[] = {
        {"the other stop is lifted", LiftTheOtherStop, PollGoOn, SS_PAUSE},
        {"a stop for all threads comes", StopAll, SR_NOMATE, SS_STOP},
        {"the stop level says leave", StopLevel, SR_NOMATE, SS_STOP},
    };
    for (const Case& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/8/8/4K2R w - - 0 1", 2, error)) << error;
        p.State().ContextNumber = 1;
        TSolveState& st = p.Problem.SolveState;
        ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, 5, 0));
        ASSERT_TRUE(st.Raise(SS_STOP, 7));  // thread 7's stop overwrites the skip before it is restored
        std::atomic<bool> done{false};
        int result = 0;
        std::thread waiter([&] {
            result = WaitOutOtherThreadsStop(p.Root());
            done = true;
        });
        if (c.ending == LiftTheOtherStop) ASSERT_TRUE(st.LiftThreadStop(7));
        else if (c.ending == StopAll) st.StopAllThreads();
        else p.State().StopLevel.store(2);
        WaitUntil([&] { return done.load(); });
        waiter.join();
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(st.GetState(), c.stateAfter) << c.name;
    }
}

// A served skip that saved a pause puts it back. The search nodes read the state again and wait the pause
// out before they go on; the move-list mate solver goes on at once with the move now at the index, and the
// pause takes hold at its next poll. Either way the put-off move changed places first.
TEST(SolveState, RestoredPauseIsWaitedOutByTheNodesAndLeftToTheSolversNextPoll)
{
    struct Case {
        const char* name;
        bool goOnAfterSkip;
    };
    const Case cases[] = {
        {"a search node", false},
        {"the move-list mate solver", true},
    };
    for (const Case& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/8/8/4K2R w - - 0 1", 2, error)) << error;
        p.State().ContextNumber = 1;
        TSolveState& st = p.Problem.SolveState;
        ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, p.Root().PliesLeft, 1));
        TMove moves[4] = {};
        for (int i = 0; i < 4; ++i) moves[i].From = (u8)i;
        int index = 2;
        std::atomic<bool> done{false};
        int result = 0;
        std::thread poller([&] {
            result = PollSolveStateBetweenMoves(p.Root(), true, true, moves, 4, index, c.goOnAfterSkip);
            done = true;
        });
        WaitUntil([&] { return done.load() || st.GetState() == SS_PAUSE; });
        if (c.goOnAfterSkip) {
            WaitUntil([&] { return done.load(); });
            EXPECT_EQ(st.GetState(), SS_PAUSE) << c.name << ": the pause stays for the next poll";
        } else {
            // The restored pause holds the node: it goes on only once the pause is lifted.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(done.load()) << c.name;
            ASSERT_TRUE(st.Resume());
            WaitUntil([&] { return done.load(); });
        }
        poller.join();
        EXPECT_EQ(result, PollGoOn) << c.name;
        EXPECT_EQ(index, 1) << c.name;
        EXPECT_EQ(moves[1].From, 2) << c.name;
        EXPECT_EQ(moves[2].From, 1) << c.name;
    }
}

// Rook against king with no mate in nine: a search that runs for minutes unless it is stopped.
constexpr const char* LongSearchFen = "8/8/8/4k3/8/8/8/4K2R w - - 0 1";

// Progress points per thread context; the point of context 1 stops its own thread once asked to.
std::atomic<int> ProgressOfContext[3];
std::atomic<bool> StopContextOneNow{false};
std::atomic<bool> ContextOneStoppedItself{false};

void CountAndStopContextOne(const TChessboard* board, unsigned long long)
{
    if (!board || !board->PlyStack) return;
    const int context = board->PlyStack->SearchState.Data.ContextNumber;
    if (context < 1 || context > 2) return;
    ProgressOfContext[context].fetch_add(1);
    if (context == 1 && StopContextOneNow.exchange(false))
        ContextOneStoppedItself = StopOwnThread(*const_cast<TChessboard*>(board));
}

TEST(SolveState, AnOwnStopNeverEndsAnotherThreadsMoves)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(LongSearchFen, 9, error)) << error;
    TChessboard second;
    second.CopyWithPlyStack(p.Root());
    p.State().ContextNumber = 1;
    second.PlyStack->SearchState.Data.ContextNumber = 2;
    for (auto& count : ProgressOfContext) count = 0;
    ContextOneStoppedItself = false;
    const TGlobalGuard hook(ProgressCallback, CountAndStopContextOne);

    std::atomic<bool> firstDone{false}, secondDone{false};
    TSearchResult firstResult = SR_NOANSWER;
    std::thread first([&] {
        firstResult = FindMate<SM_SOLVE, false>(p.Root(), true);
        firstDone = true;
    });
    std::thread second_([&] {
        FindMate<SM_SOLVE, false>(second, true);
        secondDone = true;
    });
    // Both threads have passed a progress point before context 1 stops itself at its next one. Each wait is
    // for an event: a thread that went on after its own stop, or never ended, leaves the test to the run's
    // time limit.
    WaitUntil([] { return ProgressOfContext[1] > 0 && ProgressOfContext[2] > 0; });
    StopContextOneNow = true;
    WaitUntil([&] { return firstDone.load(); });
    // The other thread either passes further progress points or, were it ended by the own stop of the first,
    // stops passing them and returns: whichever comes first.
    const int secondBefore = ProgressOfContext[2];
    WaitUntil([&] { return ProgressOfContext[2] > secondBefore + 2 || secondDone.load(); });
    const bool secondGoesOn = ProgressOfContext[2] > secondBefore + 2;
    const bool stillRunning = !secondDone;
    // The shared state never saw the own stop: the user's pause and resume are still taken.
    const bool pauseTaken = p.Problem.SolveState.Pause(SS_ALL_THREADS);
    const bool resumeTaken = p.Problem.SolveState.Resume();
    p.Problem.SolveState.StopAllThreads();
    first.join();
    second_.join();

    EXPECT_TRUE(ContextOneStoppedItself);
    EXPECT_EQ(firstResult, SR_NOMATE) << "the thread that stopped itself found something";
    EXPECT_TRUE(secondGoesOn) << "the other thread was ended by an own stop that was not its own";
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(pauseTaken);
    EXPECT_TRUE(resumeTaken);
    // The thread lifts its own stop when its line is over; then its polls go on again.
    EXPECT_TRUE(IsThreadStopped(p.Root()));
    EXPECT_TRUE(LiftOwnThreadStop(p.Root()));
    p.Problem.SolveState.BeginSolve();
    EXPECT_FALSE(IsThreadStopped(p.Root()));
    EXPECT_FALSE(LiftOwnThreadStop(p.Root()));
    second.ReleasePlyStack();
}

// A node that is to give its moves to a worker scheduler waits before its first worker while a request
// addresses its thread. A skip below the node leaves it with no mate, also one ply below the Black node at the
// skip depth, and counts the cut, so that nothing above takes the answer for a verdict; a stop, or a stop level
// that says leave, ends the wait with no mate too. No worker starts in any case.
TEST(SolveState, SchedulerNodeLeavesItsWaitWithNoMate)
{
    enum TRequest { SkipOneAbove, SkipThreeAbove, StopAll, StopLevelLeave };
    struct Case {
        const char* name;
        TRequest request;
        u32 cuts;
    };
    const Case cases[] = {
        {"a skip aimed at the Black node just above", SkipOneAbove, 1},
        {"a skip aimed three plies above", SkipThreeAbove, 1},
        {"a stop of every thread", StopAll, 0},
        {"a stop level that says leave", StopLevelLeave, 0},
    };
    for (const Case& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(LongSearchFen, 9, error)) << error;
        TChessboard& node = p.Root();
        ASSERT_EQ(node.PliesLeft, 17);
        // Four plies below the search root, with one multithreading level and three scheduler levels: the node
        // gives its moves to a scheduler.
        node.RootPliesLeft = (u16)(node.PliesLeft + 4);
        p.Problem.MultithreadingLevels = 1;
        p.Problem.SchedulerLevels = 3;
        TSolveState& st = p.Problem.SolveState;
        if (c.request == SkipOneAbove) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(node.PliesLeft + 1), 0));
        if (c.request == SkipThreeAbove) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(node.PliesLeft + 3), 0));
        if (c.request == StopAll) st.StopAllThreads();
        if (c.request == StopLevelLeave) p.State().StopLevel.store(2);
        const u32 cutsBefore = st.SkipCuts.load();
        const u64 workersBefore = SchedulerWorkersStarted();
        // One move handed over, so that the node goes to its scheduler without preparing a list.
        TMove move = p.LegalFirstMoves().front();
        TSearchStateData& s = p.State();
        s.HandOverMode = 1;
        s.HandedOverCount = 1;
        s.HandedOverMoves = &move;
        EXPECT_EQ((FindMate<SM_SOLVE, false>(node, false)), SR_NOMATE) << c.name;
        EXPECT_EQ(st.SkipCuts.load() - cutsBefore, c.cuts) << c.name;
        EXPECT_EQ(SchedulerWorkersStarted(), workersBefore) << c.name;
        p.State().StopLevel.store(0);
    }
}

} // namespace
