// The share of the work done that the progress panel shows, sampled through the progress callback while
// problems solve on one and on eight threads: it stays within 0..100 % and, on one thread, stands at 100 % when
// every pass of a solve has ended. It is stored every time it is worked out, so a plan that grows (a further pass, or a
// relaxation state that a worker thread registers as one more unit) may lower it, and the units done may run
// past the planned ones, the share then held at 100 %.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "problems/ProblemFileReader.h"
#include "problems/ProblemMap.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/solving/SolveTestSupport.h"

namespace {

std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("KV_SOURCE_DIR");
    if (dir) return std::filesystem::path(dir);
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// What the progress callback saw of one solve. The callback runs on every search thread; it reads the
// percentage under the lock, so that the readings are in the order the figure took its values.
struct TProgressSamples {
    std::mutex Lock;
    TProblemContext* Watched = nullptr;
    u64 Samples = 0;
    float Last = 0.0f;
    float Highest = 0.0f;
    u64 MostUnits = 0;
    std::string Fault;

    void Watch(TProblemContext& problem)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Watched = &problem;
        Samples = MostUnits = 0;
        Last = Highest = 0.0f;
        Fault.clear();
    }

    void Take(TProblemContext& p)
    {
        std::lock_guard<std::mutex> guard(Lock);
        const float percent = p.ProgressPercent.load();
        const u64 done = p.ProgressUnitsDone.load();
        ++Samples;
        MostUnits = std::max(MostUnits, done);
        std::ostringstream out;
        if (!(percent >= 0.0f && percent <= 100.0f)) out << "percentage " << percent << " out of range; ";
        if (Fault.empty() && !out.str().empty()) Fault = out.str() + "after " + std::to_string(Samples) + " samples";
        Last = percent;
        Highest = std::max(Highest, percent);
    }
};

TProgressSamples Sampled;

void SampleProgress(const TChessboard* board, unsigned long long)
{
    if (board && board->Problem && board->Problem == Sampled.Watched) Sampled.Take(*board->Problem);
}

// Installs the sampling callback for the test's length.
class TSamplingCallback {
public:
    TSamplingCallback() : m_Saved(ProgressCallback.exchange(&SampleProgress)) {}
    ~TSamplingCallback()
    {
        ProgressCallback.store(m_Saved);
        Sampled.Watched = nullptr;
    }

private:
    TProgressCallback m_Saved;
};

TEST(ProgressPercent, SampleProblemsOnOneAndOnEightThreads)
{
    TSamplingCallback callback;
    for (const int threads : {1, 8}) {
        // Problems of their own for each thread count: nothing of the other driver's solves is left in them.
        TProblemMap map;
        ReadProblemFile((SourceDir() / "resources" / "sample_problems.cp").wstring(), map, false);
        ASSERT_EQ(map.size(), 8u);
        for (const bool all : {true, false}) {
            for (auto& [id, problem] : map) {
                const std::string what = "problem " + std::to_string(id) + ", " + std::to_string(threads) + " thread(s)" +
                                         (all ? ", all solutions" : "");
                Sampled.Watch(*problem);
                TSolveRunOptions options;
                options.bAllSolutions = all;
                options.Threads = threads;
                const TSolveRunReport report = SolveProblemForBench(*problem, options);
                EXPECT_EQ(report.Result, "mate") << what << ": " << report.Error;
                EXPECT_TRUE(Sampled.Fault.empty()) << what << ": " << Sampled.Fault;
                const float end = problem->ProgressPercent.load();
                EXPECT_LE(end, 100.0f) << what;
                // Every pass ran to its end: the one-thread driver takes the figure to its end. The workers of
                // the multithreaded driver count the moves they search, and its end leaves the figure where
                // they left it.
                if (all && threads == 1) EXPECT_FLOAT_EQ(end, 100.0f) << what;
            }
        }
    }
}

// Stops the solve once it has searched a number of nodes, whenever its progress points come.
class TNodeBoundStop {
public:
    TNodeBoundStop(TProblemContext& problem, u64 nodes)
        : m_Thread([this, &problem, nodes] {
              while (!m_Done.load() && problem.NodeCounter.load() < nodes) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              if (!m_Done.load()) problem.SolveState.RequestStop();
          })
    {
    }
    ~TNodeBoundStop()
    {
        m_Done.store(true);
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};

// The start position as a mate in eight: its passes take far longer than a test may run, so the solve stops
// after a bounded number of nodes, past the first passes (whose first-move tests put every move off at once)
// and into the first pass that searches.
TEST(ProgressPercent, StartPositionUntilAStop)
{
    TSamplingCallback callback;
    const struct { int Threads; u64 Nodes; } kCases[] = {{1, 300000}, {8, 2000000}};
    for (const auto& c : kCases) {
        const std::string what = std::to_string(c.Threads) + " thread(s)";
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 8, error)) << error;
        TProblemContext& problem = fen.Problem();
        problem.Id = 1;
        Sampled.Watch(problem);
        TSolveRunOptions options;
        options.bAllSolutions = true;
        options.Threads = c.Threads;
        TSolveRunReport report;
        {
            TNodeBoundStop stop(problem, c.Nodes);
            report = SolveProblemForBench(problem, options);
        }
        EXPECT_EQ(report.Result, "stopped") << what << ": " << report.Error;
        EXPECT_TRUE(Sampled.Fault.empty()) << what << ": " << Sampled.Fault;
        EXPECT_GT(Sampled.Samples, 0u) << what;
        // Most of the passes are still to come: a stop is no end of the work.
        const float end = problem.ProgressPercent.load();
        EXPECT_LT(end, 100.0f) << what;
    }
}

}  // namespace
