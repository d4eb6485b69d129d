// Stop, pause, resume and skip requests fired at random from another thread while the multithreaded solve
// driver runs eight workers with a multithreading level below the first moves: no request hangs the solve,
// and the stop that closes each run always ends it. Also run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "search/SolveProblem.h"
#include "search/ffm/MultithreadedSolve.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

using namespace std::chrono_literals;

// Rook against king with no mate in thirteen: seconds of search on eight threads unless stopped; the nodes
// of the second level have enough plies left to be split over threads.
constexpr const char* LongSearchFen = "8/8/8/4k3/8/8/8/4K2R w - - 0 1";
constexpr int LongSearchMoves = 13;
constexpr auto StopReachTime = 20s;

// A problem prepared as the solving control prepares it, solved on a thread of its own. The solve is
// begun before the thread starts, so that no request of the test can come before it.
class TRunningSolve {
public:
    TRunningSolve(const char* fen, int n, int threads, bool all)
    {
        std::string error;
        EXPECT_TRUE(Fen.SetUp(fen, n, error)) << error;
        TProblemContext& p = Fen.Problem();
        CheckStartPositionForTask(*p.StartBoard, p.Plies, true, nullptr);
        SetUpTemporaryRegisterForSolve(p);
        p.SolvingMode = all ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        p.Threads = (u8)threads;
        p.MultithreadingLevels = 2;
        p.SchedulerLevels = 0;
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
        if (!WaitUntilDone(StopReachTime)) {
            std::fprintf(stderr, "the multithreaded solve did not end\n");
            std::abort();
        }
        Thread.join();
    }
    bool WaitUntilDone(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Done.load()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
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

TEST(MultithreadedSolveControl, RandomRequestsNeitherHangNorLoseTheStop)
{
    std::mt19937 rng(20261217);
    int fired = 0;
    int runs = 0;
    while (fired < 1000) {
        TRunningSolve solve(LongSearchFen, LongSearchMoves, 8, true);
        const int burst = 100 + (int)(rng() % 150);
        for (int k = 0; k < burst && fired < 1000 && !solve.Done.load(); ++k, ++fired) {
            FireRandomRequest(solve.State(), rng);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        }
        solve.State().RequestStop();
        ASSERT_TRUE(solve.WaitUntilDone(StopReachTime)) << "run " << runs << " after " << fired << " requests";
        EXPECT_FALSE(solve.Failed);
        EXPECT_TRUE(solve.State().IsStopped()) << "the stop was lowered";
        EXPECT_EQ(solve.Result, 0) << "rook against king has no mate in thirteen";
        EXPECT_TRUE(solve.Keys.Empty());
        ++runs;
    }
    EXPECT_GE(runs, 4);
}

// A pause of the whole solve holds every worker, the launchers' threads included: the node count stands
// still while it lasts, and the solve goes on after the resume.
TEST(MultithreadedSolveControl, PauseHoldsEveryWorker)
{
    TRunningSolve solve(LongSearchFen, LongSearchMoves, 8, true);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(solve.State().Pause(SS_ALL_THREADS));
    std::this_thread::sleep_for(400ms);  // pause steps are 100 ms
    const u64 held = solve.Fen.Problem().NodeCounter.load();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(solve.Fen.Problem().NodeCounter.load(), held);
    ASSERT_TRUE(solve.State().Resume());
    // A loaded machine may take a while to run the workers again; the count must move within seconds.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (solve.Fen.Problem().NodeCounter.load() == held && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(solve.Fen.Problem().NodeCounter.load(), held);
    solve.State().RequestStop();
}

// Solves that end by themselves, with the launchers' level on, for the thread sanitizer: single and
// all solutions.
TEST(MultithreadedSolveControl, SolvesEndWithTheirKeys)
{
    for (const bool all : {false, true}) {
        TRunningSolve solve(kCorpusMates[6].Fen, kCorpusMates[6].N, 4, all);
        ASSERT_TRUE(solve.WaitUntilDone(StopReachTime * 3));
        EXPECT_EQ(solve.Result, 1);
        ASSERT_EQ(solve.Keys.Size(), 1u);
        EXPECT_EQ(MoveName(solve.Keys.Moves[0]), "d7d8");
    }
}

} // namespace
