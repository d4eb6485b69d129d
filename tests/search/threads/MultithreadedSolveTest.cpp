// The multithreaded solve driver and the core-search launchers against the corpus key sets: one, two and
// eight threads find exactly the keys (all solutions) or one of them (single solution); the launcher that
// deals a node's moves to threads answers as the node searched alone; kvbench's thread settings.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/MovesLog.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/driver/SolveProblem.h"
#include "searchthreads/FindForcedMateLauncher.h"
#include "searchthreads/FindMateLaunchers.h"
#include "searchthreads/MultithreadedSolve.h"
#include "searchthreads/SolveWorkerThread.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/search/SingleQueenTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestFolder.h"

namespace {

std::vector<std::string> SolveKeys(const TMateCase& c, int threads, bool all, std::string& result, int schedulerLevels)
{
    TFenProblem fen;
    std::string error;
    EXPECT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
    TSolveRunOptions options;
    options.Threads = threads;
    options.bAllSolutions = all;
    options.SchedulerLevels = schedulerLevels;
    const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
    result = report.Result + " " + report.Error;
    std::vector<std::string> keys;
    for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

struct TThreadCase {
    int Threads;
    bool All;
    int SchedulerLevels = 0;
};

class MultithreadedCorpus : public ::testing::TestWithParam<TThreadCase> {};

TEST_P(MultithreadedCorpus, FindsTheCorpusKeys)
{
    const TThreadCase t = GetParam();
    for (const TMateCase& c : kCorpusMates) {
        std::string result;
        const std::vector<std::string> keys = SolveKeys(c, t.Threads, t.All, result, t.SchedulerLevels);
        const std::vector<std::string> expected = SplitWords(c.Keys);
        if (t.All) {
            EXPECT_EQ(keys, expected) << c.Fen << " with " << t.Threads << " threads: " << result;
        } else if (expected.empty()) {
            EXPECT_TRUE(keys.empty()) << c.Fen << ": " << result;
        } else {
            ASSERT_EQ(keys.size(), 1u) << c.Fen << " with " << t.Threads << " threads: " << result;
            EXPECT_NE(std::find(expected.begin(), expected.end(), keys[0]), expected.end()) << c.Fen << ": " << keys[0];
        }
        EXPECT_EQ(result.substr(0, 4), expected.empty() ? "noma" : "mate") << c.Fen << ": " << result;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, MultithreadedCorpus,
                         ::testing::Values(TThreadCase{1, true}, TThreadCase{2, true}, TThreadCase{8, true}, TThreadCase{1, false},
                                           TThreadCase{2, false}, TThreadCase{8, false}, TThreadCase{1, true, 3},
                                           TThreadCase{2, true, 3}, TThreadCase{8, true, 3}),
                         [](const ::testing::TestParamInfo<TThreadCase>& info) {
                             return std::to_string(info.param.Threads) + "_threads_" + (info.param.All ? "all" : "single") +
                                    (info.param.SchedulerLevels ? "_scheduler" : "");
                         });

// A worker that meets an illegal first move (the king steps onto the rook's file) closes its job as no
// mate in the first pass, with special heuristics or without: illegality is no finding of the heuristics.
TEST(SolveWorker, AnIllegalFirstMoveIsNoMateInEveryPass)
{
    for (const u32 heur : {(u32)0, (u32)SH_KEEPKINGONTHEEDGE}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("3rk3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, error)) << error;
        TChessboard& root = p.Root();
        root.Heur = heur;
        root.HeurParams = ComputeHeurParams(root);
        root.Pass = 1;
        TMove moves[1] = {{Sq("e1"), Sq("d1"), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 1);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        EXPECT_FALSE(SolveThreadBody<false>(context)) << heur;
        EXPECT_EQ(context.Result.load(), (u32)WorkerEnded) << heur;
        EXPECT_EQ(jobs.Results[0], (i8)SR_NOMATE) << heur;
        EXPECT_EQ(jobs.Levels[0], 1) << heur << ": decided in its first pass";
        EXPECT_EQ(jobs.Takers[0], 0) << heur;
    }
}

// A job that the pass with special heuristics leaves doubtful (its refutation is no verdict there) is
// decided by the last pass, without heuristics, also once the relaxation has been stopped after a first
// solution: the worker takes its next level as the last pass rather than searching the job again and again
// under the heuristics it has. A worker still running after the watchdog's time is stopped, and fails.
TEST(SolveWorker, AStoppedRelaxationLeadsIntoTheLastPass)
{
    for (const bool relaxationStopped : {false, true}) {
        SCOPED_TRACE(relaxationStopped ? "relaxation stopped" : "relaxation running");
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, error)) << error;
        p.Problem.SolvingMode = SMF_ALLSOLUTIONS;
        p.Problem.StopRelaxingHeuristics = relaxationStopped ? 1 : 0;
        p.State().FinalPassFlag = 1;
        TChessboard& root = p.Root();
        root.Heur = SH_KEEPKINGONTHEEDGE;
        root.HeurParams = ComputeHeurParams(root);
        root.Pass = 1;
        TMove moves[1] = {{Sq("a1"), Sq("a7"), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 1);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            SolveThreadBody<false>(context);
            done.store(true);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool ended = done.load();
        if (!ended) p.Problem.SolveState.RequestStop();
        worker.join();
        ASSERT_TRUE(ended) << "the worker searched its doubtful job for good";
        EXPECT_EQ(context.Result.load(), (u32)WorkerEnded);
        EXPECT_EQ(jobs.Results[0], (i8)SR_NOMATE) << "decided by the last pass";
        EXPECT_EQ(jobs.Takers[0], 0);
        if (relaxationStopped) EXPECT_EQ(jobs.Levels[0], 2) << "the heuristic pass and the last pass";
    }
}

// In the pass with special heuristics a first move goes to Black's replies unless the first-move cut tests
// cut it. The rook's move to d7 (or d8), which the core node's sweeping-rook test would set aside for the
// black pawns below the rook's new rank, mates in two: the worker proves it in the job's first pass.
TEST(SolveWorker, AFirstMoveIsSetAsideOnlyByTheFirstMoveCutTests)
{
    for (const char* key : {"d2d7", "d2d8"}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4n3/7p/4p3/8/5R2/8/2KR4/k7 w - - 0 1", 2, error)) << error;
        p.Problem.SolvingMode = SMF_SINGLESOLUTION;
        TChessboard& root = p.Root();
        root.Heur = SH_SWEEPINGWHITEROOK;
        root.HeurParams = ComputeHeurParams(root);
        root.Pass = 1;
        TMove moves[1] = {{Sq(key), Sq(key + 2), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 1);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        EXPECT_TRUE(SolveThreadBody<false>(context)) << key;
        EXPECT_EQ(jobs.Results[0], (i8)SR_MATE) << key;
        EXPECT_EQ(jobs.Levels[0], 1) << key << ": the mate waited for a relaxed pass";
    }
}

// Each worker takes the number of jobs as the first moves of a pass and counts every job it searches once,
// whatever the search found, the key that ends a single-solution worker included.
TEST(SolveWorker, CountsEveryJobItSearchesInTheProgress)
{
    struct TCase {
        u8 Mode;
    };
    for (const TCase c : {TCase{SMF_ALLSOLUTIONS}, TCase{SMF_SINGLESOLUTION}}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, error)) << error;
        p.Problem.SolvingMode = c.Mode;
        p.Problem.ProgressUnitTotal = 1;
        p.Problem.ProgressUnitScale = 99;
        TChessboard& root = p.Root();
        root.Heur = 0;
        root.HeurParams = 0;
        root.Pass = 1;
        // The key last, so that every job is searched in either mode.
        TMove moves[3] = {{Sq("a1"), Sq("a7"), 0, 0}, {Sq("g6"), Sq("f6"), 0, 0}, {Sq("a1"), Sq("a8"), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 3);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        EXPECT_TRUE(SolveThreadBody<false>(context)) << (int)c.Mode;
        EXPECT_EQ(p.Problem.ProgressUnitScale.load(), 3u) << (int)c.Mode << ": the jobs of a pass";
        EXPECT_EQ(p.Problem.ProgressUnitsDone.load(), 3u) << (int)c.Mode << ": one unit per job searched";
        EXPECT_FLOAT_EQ(p.Problem.ProgressPercent.load(), 100.0f) << (int)c.Mode;
        EXPECT_EQ(jobs.Results[2], (i8)SR_MATE) << (int)c.Mode;
    }
}

// The progress hook is called once for each job a worker searches: after the search of a move that is no key,
// and for a key once it is recorded (an all-solutions solve goes on; a single-solution worker ends with the key
// and calls nothing more).
namespace progresshook {
const TChessboard* Root = nullptr;
std::atomic<int> Calls{0};
void Count(const TChessboard* board, unsigned long long)
{
    if (board && board == Root) ++Calls;
}
}  // namespace progresshook

TEST(SolveWorker, CallsTheProgressHookOncePerJob)
{
    const struct {
        u8 Mode;
        int Calls;
    } rows[] = {{SMF_ALLSOLUTIONS, 3}, {SMF_SINGLESOLUTION, 2}};
    const TProgressCallback saved = ProgressCallback.load();
    for (const auto& row : rows) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, error)) << error;
        p.Problem.SolvingMode = row.Mode;
        TChessboard& root = p.Root();
        root.Heur = 0;
        root.HeurParams = 0;
        root.Pass = 1;
        // The key last, so that every job is searched in either mode.
        TMove moves[3] = {{Sq("a1"), Sq("a7"), 0, 0}, {Sq("g6"), Sq("f6"), 0, 0}, {Sq("a1"), Sq("a8"), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 3);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        progresshook::Root = &root;
        progresshook::Calls = 0;
        ProgressCallback = &progresshook::Count;
        const bool found = SolveThreadBody<false>(context);
        ProgressCallback = saved;
        EXPECT_TRUE(found) << (int)row.Mode;
        EXPECT_EQ(jobs.Results[2], (i8)SR_MATE) << (int)row.Mode;
        EXPECT_EQ(progresshook::Calls.load(), row.Calls) << (int)row.Mode;
    }
}

// A skip for every thread, pending when a worker is about to take up its move: the worker waits half a second
// (the workers in the middle of a move see the skip meanwhile), puts the saved state back and searches the
// move. A stop during that wait ends the worker, its job untouched (how soon is for the benchmarks to show, not
// a timed test).
TEST(SolveWorker, ASkipForAllThreadsIsWaitedOnAndAStopMeanwhileEndsTheWorker)
{
    for (const bool stop : {false, true}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, error)) << error;
        p.Problem.SolvingMode = SMF_ALLSOLUTIONS;
        TChessboard& root = p.Root();
        root.Heur = 0;
        root.HeurParams = 0;
        root.Pass = 1;
        TMove moves[2] = {{Sq("a1"), Sq("a7"), 0, 0}, {Sq("a1"), Sq("a8"), 0, 0}};
        TSolveJobs jobs;
        jobs.Reset(moves, 2);
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, 0, 1);
        TSolveState& st = p.Problem.SolveState;
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, root.PliesLeft, 0)) << stop;
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> done{false};
        std::chrono::steady_clock::time_point end;
        std::thread worker([&] {
            SolveThreadBody<false>(context);
            end = std::chrono::steady_clock::now();
            done.store(true);
        });
        if (stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            st.RequestStop();
        }
        worker.join();
        ASSERT_TRUE(done.load());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
        if (stop) {
            EXPECT_EQ(context.Result.load(), (u32)WorkerEnded);
            EXPECT_EQ(jobs.Results[0], JobNotSearched) << "a stopped worker decides nothing";
            EXPECT_EQ(jobs.Takers[0], 0);
            EXPECT_EQ(jobs.Levels[0], 0);
        } else {
            EXPECT_GE(ms, 450) << "the skip for all threads was not waited on";
            EXPECT_EQ(st.GetState(), SS_RUN) << "the saved state goes back";
            EXPECT_EQ(jobs.Results[0], (i8)SR_NOMATE);
            EXPECT_EQ(jobs.Results[1], (i8)SR_MATE);
        }
    }
}

// Under SH_SINGLEQUEENMATE a worker runs the level search on its share of the root moves before its first
// job. A single-solution worker ends with what it proved, no job taken; an all-solutions worker closes the
// proved moves' jobs as mates and searches the other jobs, so that every key is found (also those no queen
// move gives).
TEST(SolveWorker, TheSingleQueenLevelSearchRunsBeforeTheFirstJob)
{
    // Men enough that no global register covers the positions (it would answer before the level search).
    // The keys come from exhaustive play, not from the table.
    const TMateCase cases[] = {{"7k/7p/5K1P/8/8/8/8/Q7 w - - 0 1", 2, nullptr},
                               {"k7/p7/P1K5/8/8/8/8/7Q w - - 0 1", 3, nullptr},
                               {"rb6/p1p5/P1K5/1Q6/8/7P/7p/7k w - - 0 1", 2, nullptr}};
    for (const TMateCase& c : cases) {
        const std::vector<std::string> exact = ExhaustiveKeys(c.Fen, c.N);
        ASSERT_FALSE(exact.empty()) << c.Fen;
        for (const bool all : {false, true}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
            p.Problem.SolvingMode = all ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
            ArmSingleQueenLevelSearch(p);
            TChessboard& root = p.Root();
            root.Pass = 1;
            TChessboard covered = root;
            covered.UpdateGlobalRegisterCoverage();
            ASSERT_EQ(covered.NodeFlags & NF_GLOBAL_REGISTER_COVERED, 0) << c.Fen;
            const std::vector<TMove> legal = p.LegalFirstMoves();
            TSolveJobs jobs;
            jobs.Reset(legal.data(), (u8)legal.size());
            TSolverThreadContext context;
            InitSolverThreadContext(context, root, jobs, 0, 1);
            EXPECT_TRUE(SolveThreadBody<false>(context)) << c.Fen;
            EXPECT_EQ(context.Result.load(), (u32)WorkerFoundKey) << c.Fen;
            std::vector<std::string> keys;
            for (const TMove& m : context.Found.Moves) keys.push_back(MoveName(m));
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << c.Fen << ": a key found twice";
            ASSERT_FALSE(keys.empty()) << c.Fen;
            for (const std::string& k : keys) EXPECT_TRUE(std::binary_search(exact.begin(), exact.end(), k)) << c.Fen << ": " << k;
            if (!all) {
                for (const u8 level : jobs.Levels) EXPECT_EQ(level, 0) << c.Fen << ": a job was taken";
                continue;
            }
            EXPECT_EQ(keys, exact) << c.Fen;
            for (size_t i = 0; i < jobs.Moves.size(); ++i) EXPECT_FALSE(jobs.IsOpen(i)) << c.Fen << " " << MoveName(jobs.Moves[i]);
        }
    }
}

// With SH_SINGLEQUEENMATE forced, on two and four threads: every key in all-solutions mode (the queen moves
// the workers' level searches prove and those only the passes find, as the king step f6g6), one key of the
// set in single-solution mode, none where there is none.
TEST(MultithreadedSolveDriver, SingleQueenMatesKeepEveryKeyOnSeveralThreads)
{
    const TMateCase cases[] = {
        {"4k3/8/4K3/8/8/8/8/7Q w - - 0 1", 3,
         "h1a1 h1a8 h1b1 h1b7 h1c1 h1c6 h1d1 h1d5 h1e1 h1e4 h1f1 h1f3 h1g1 h1g2 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"},
        {"7k/8/5K2/8/8/8/8/1Q6 w - - 0 1", 2, "b1b7 b1g1 f6g6"},
        {"8/8/8/8/8/5k2/8/4QK2 w - - 0 1", 4, "e1e5"},
    };
    for (const TMateCase& c : cases) {
        std::vector<std::string> expected;
        for (std::string k : SplitWords(c.Keys))
            if (k != "-") expected.push_back(k);
        for (const int threads : {2, 4}) {
            for (const bool all : {true, false}) {
                TFenProblem fen;
                std::string error;
                ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
                fen.Problem().SafeMode = 0;
                TSolveRunOptions options;
                options.Threads = threads;
                options.bAllSolutions = all;
                options.ForcedHeuristics = SH_SINGLEQUEENMATE;
                const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
                std::vector<std::string> keys;
                for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
                std::sort(keys.begin(), keys.end());
                const std::string what = std::string(c.Fen) + " threads " + std::to_string(threads) + ": " + report.Result;
                if (all) {
                    EXPECT_EQ(keys, expected) << what;
                    continue;
                }
                ASSERT_EQ(keys.size(), 1u) << what;
                EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), keys[0])) << what << ": false key " << keys[0];
            }
        }
    }
}

// The root's workers on two levels. A problem too short for any node below the root to deal its moves gets as
// many root workers as the deeper level would run (the threads per level squared), when all its solutions are
// asked for: with one worker per thread the deeper level's threads stayed idle, and eight threads' settings
// solved such problems less than three times as fast as one thread (bench/threads_bench.sh). A search for one
// solution, and a problem long enough for the deeper level, keep one per thread. The keys stay those of the
// corpus (the mate in seven: the exact search's keys on one thread).
TEST(MultithreadedSolveDriver, StartsAWorkerForEveryThreadOfEveryLevelOnShortAllSolutionsProblems)
{
    struct TCase {
        const char* Fen;
        int N;
        bool All;
        int Threads;
        int Workers;
        const char* Keys;
    };
    const TCase cases[] = {
        {"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, true, 4, 16, "b1b2"},
        {"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, false, 4, 4, "b1b2"},
        {"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, true, 3, 9, "b1b2"},
        {"7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 5, true, 4, 16, "b1b7 b1f1 b1g1 f5f6 f5g5 f5g6"},
        {"7k/8/8/8/4K3/8/8/R7 w - - 0 1", 7, true, 4, 4, "a1a7 a1e1 a1g1 e4f4 e4f5"},
    };
    for (const TCase& c : cases) {
        const std::string label = std::string(c.Fen) + " #" + std::to_string(c.N) + (c.All ? " all" : " one") + " on " +
                                  std::to_string(c.Threads) + " threads";
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
        TSolveRunOptions options;
        options.Threads = c.Threads;
        options.Levels = 2;
        options.bAllSolutions = c.All;
        const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
        std::vector<std::string> keys;
        for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (const std::string& k : keys) joined += (joined.empty() ? "" : " ") + k;
        EXPECT_EQ(joined, c.Keys) << label << ": " << report.Result;
        EXPECT_EQ((int)fen.Problem().FinishedThreads, c.Workers) << label;
    }
}

// The multithreading levels a solve runs with, as the workers see them when they decide a first move.
std::atomic<int> LevelsSeenByWorkers{0};
void RecordLevelsSeenByWorkers(TProblemContext& problem, const TMove&, i8, u32)
{
    LevelsSeenByWorkers.store(problem.MultithreadingLevels, std::memory_order_relaxed);
}

// A solve set up with two levels runs on two, a long mate for one solution as much as a shorter one or a
// search for all solutions: the driver adds no level. The problem keeps its setting, and the key is the
// corpus's.
TEST(MultithreadedSolveDriver, RunsOnTheProblemsOwnLevels)
{
    struct TCase {
        const char* Fen;
        int N;
        bool All;
        int Levels;
        const char* Key;
    };
    const TCase cases[] = {
        {"6b1/5p2/8/5K2/p6k/8/6P1/6B1 w - - 0 1", 10, false, 2, "g1f2"},
        {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 8, false, 2, "c2e1"},
        {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 8, true, 2, "c2e1"},
    };
    for (const TCase& c : cases) {
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
        fen.Problem().FirstMoveVerdictHook = &RecordLevelsSeenByWorkers;
        LevelsSeenByWorkers.store(0);
        TSolveRunOptions options;
        options.Threads = 4;
        options.Levels = 2;
        options.bAllSolutions = c.All;
        const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
        std::vector<std::string> keys;
        for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
        const std::string label = std::string(c.Fen) + " #" + std::to_string(c.N) + (c.All ? " all" : " one");
        ASSERT_FALSE(keys.empty()) << label << ": " << report.Result;
        EXPECT_NE(std::find(keys.begin(), keys.end(), c.Key), keys.end()) << label;
        EXPECT_EQ(LevelsSeenByWorkers.load(), c.Levels) << label;
        EXPECT_EQ((int)fen.Problem().MultithreadingLevels, 2) << label;
    }
}

// The FindForcedMate launches that dealt a node's moves to worker threads.
std::atomic<int> DealtForcedMateLevels{0};
u8 CountingForcedMateLauncher(TChessboard& board, u8 count, TMove* moves, u16 depth, const TFFMLaunchValues& values)
{
    const u8 answer = FindForcedMateMultithreadingLevel(board, count, moves, depth, values);
    if (answer != FFMThreadsNotStarted) DealtForcedMateLevels.fetch_add(1, std::memory_order_relaxed);
    return answer;
}

// kvbench's --threads N stands for a machine of N cores: the threads per level and the levels are those the
// program takes on such a machine.
TEST(KvbenchThreadSettings, AreThoseOfAMachineWithAsManyCores)
{
    const struct {
        int Cores, Threads, Levels;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {6, 6, 1}, {7, 7, 1}, {8, 4, 2}, {16, 4, 2}, {32, 5, 2}, {64, 8, 2}};
    for (const auto& c : cases) {
        TSolveRunOptions options;
        UseThreadSettingsOfMachine(options, c.Cores);
        EXPECT_EQ(options.Threads, c.Threads) << c.Cores << " cores";
        EXPECT_EQ(options.Levels, c.Levels) << c.Cores << " cores";
    }
}

// With the settings of eight threads the FindForcedMate steps of the first full move deal their moves to
// workers, as the program does on a machine of eight cores; on one level (what eight threads meant before)
// none does. Both find the mate.
TEST(KvbenchThreadSettings, EightThreadsDealFindForcedMateLevels)
{
    const char* fen = "3kr2q/6Q1/8/8/8/4R3/8/K7 w - - 0 1";
    for (const bool machine : {true, false}) {
        SCOPED_TRACE(machine ? "eight-core settings" : "one level");
        TSolveRunOptions options;
        UseThreadSettingsOfMachine(options, 8);
        if (!machine) options.Levels = 1;
        options.ForcedHeuristics = SH_FINDFORCEDMATE;
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(fen, 8, error)) << error;
        const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&CountingForcedMateLauncher);
        DealtForcedMateLevels = 0;
        const TSolveRunReport report = SolveProblemForBench(problem.Problem(), options);
        SearchExtensions.FindForcedMateLauncher = installed;
        EXPECT_EQ(report.Result, "mate") << report.Error;
        if (machine) {
            EXPECT_GT(DealtForcedMateLevels.load(), 0);
        } else {
            EXPECT_EQ(DealtForcedMateLevels.load(), 0);
        }
    }
}

// The launcher's answer for a White node equals the node's own search: on the nodes two plies below the
// root of mates in three and four, after every first move and every Black reply, with 1, 2 and 5 threads (a
// single thread to give starts one worker, which searches every move).
TEST(CoreSearchLauncher, AnswersAsTheNodeSearchedAlone)
{
    const TMateCase cases[] = {kCorpusMates[5], kCorpusMates[6], kCorpusMates[1], kCorpusMates[3]};
    int compared = 0;
    for (const TMateCase& c : cases) {
        for (const int threads : {1, 2, 5}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
            TChessboard& root = p.Root();
            p.State().ThreadCap = (u8)threads;
            p.State().RootBoard = &root;
            for (const TMove& first : p.LegalFirstMoves()) {
                TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
                child = root;
                child.Parent = &root;
                TMove m = first;
                ASSERT_TRUE(child.MakeWhiteMove(&m));
                TMove replies[MaxMovesPerPosition];
                const u8 count = GenerateFullBlackMoveList(child, replies);
                for (int r = 0; r < count && r < 6; ++r) {
                    TChessboard& node = *root.PlyStack->ChildSlot(child.PliesLeft);
                    node = child;
                    node.Parent = &child;
                    TMove reply = replies[r];
                    if (node.MakeBlackMove(&reply, false) <= 0) continue;
                    const TChessboard saved = node;
                    p.Problem.TemporaryRegister->Clear(0, false);
                    const TSearchResult alone = FindMate<SM_SOLVE, false>(node, false);
                    node = saved;
                    TMove moves[MaxMovesPerPosition];
                    const u8 n = GenerateFullWhiteMoveList(node, moves);
                    p.Problem.TemporaryRegister->Clear(0, false);
                    const TSearchResult split = FindMateMultithreadingLevel<SM_SOLVE, false>(node, n, moves, true);
                    ASSERT_NE(split, SR_THREADSNOTRUN) << c.Fen;
                    EXPECT_EQ(split > 0, alone > 0) << c.Fen << " after " << MoveName(first) << " " << MoveName(replies[r]);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 100);
}

// A launcher with no move to search, or on a node whose line has no root board, starts nothing; with no
// thread to give it starts nothing either, and with a single one it starts one worker.
TEST(CoreSearchLauncher, StartsNoThreadForNoMoveNoRootBoardOrNoThread)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kCorpusMates[5].Fen, kCorpusMates[5].N, error)) << error;
    TChessboard& root = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(root, moves);
    p.State().ThreadCap = 4;
    p.State().RootBoard = nullptr;
    EXPECT_EQ((FindMateMultithreadingLevel<SM_SOLVE, false>(root, n, moves, true)), SR_THREADSNOTRUN);
    EXPECT_EQ((FindMateMultithreadingLevel<SM_SOLVE, false>(root, 0, moves, true)), SR_NOMATE);
    // A node below the root, in its slot of the ply stack.
    p.State().RootBoard = &root;
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove first = p.LegalFirstMoves().front();
    ASSERT_TRUE(child.MakeWhiteMove(&first));
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(child, replies);
    TChessboard& node = *root.PlyStack->ChildSlot(child.PliesLeft);
    for (int r = 0; r < count; ++r) {
        node = child;
        node.Parent = &child;
        TMove reply = replies[r];
        if (node.MakeBlackMove(&reply, false) > 0) break;
    }
    const u8 nodeMoves = GenerateFullWhiteMoveList(node, moves);
    ASSERT_GT(nodeMoves, 1);
    const struct {
        u8 Cap;
        bool Started;
    } rows[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& row : rows) {
        p.State().ThreadCap = row.Cap;
        EXPECT_EQ((FindMateMultithreadingLevel<SM_SOLVE, false>(node, nodeMoves, moves, true)) != SR_THREADSNOTRUN, row.Started)
            << "thread cap " << (int)row.Cap;
    }
}

// Context numbers never wrap into each other: a node whose workers' numbers would pass the 16-bit range
// starts no thread and searches its moves itself.
TEST(CoreSearchLauncher, StartsNoThreadWhenContextNumbersRunOut)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kCorpusMates[5].Fen, kCorpusMates[5].N, error)) << error;
    TChessboard& root = p.Root();
    p.State().RootBoard = &root;
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove first = p.LegalFirstMoves().front();
    ASSERT_TRUE(child.MakeWhiteMove(&first));
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(child, replies);
    TChessboard& node = *root.PlyStack->ChildSlot(child.PliesLeft);
    for (int r = 0; r < count; ++r) {
        node = child;
        node.Parent = &child;
        TMove reply = replies[r];
        if (node.MakeBlackMove(&reply, false) > 0) break;
    }
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(node, moves);
    ASSERT_GT(n, 1);
    p.State().ThreadCap = 8;
    p.State().ContextNumber = 32000;
    EXPECT_EQ((FindMateMultithreadingLevel<SM_SOLVE, false>(node, n, moves, true)), SR_THREADSNOTRUN);
    p.State().ContextNumber = 3;
    EXPECT_NE((FindMateMultithreadingLevel<SM_SOLVE, false>(node, n, moves, true)), SR_THREADSNOTRUN);
}

// The driver called on a problem prepared as the solving control prepares it, with its settings for the case.
struct TDriverRun {
    i8 Result = 0;
    std::vector<std::string> Keys;  // sorted
    int FinishedThreads = 0;
    u8 LevelsAfter = 0;
    bool BoardKept = false;  // the squares, the bishop count and the one-colour mode are those it started with
    std::string FirstJob;    // the first move of the jobs, which the driver names at its end
    u8 PassAfter = 0;        // the root's pass number, in which the workers started
    u32 HeurAfter = 0;
    u64 LastProgressTick = 0;  // the root's time of the last progress call
};

TMove EndReportMove;
void RecordEndReport(u32 move, const char* text, u32, const wchar_t*)
{
    if (!text) std::memcpy(&EndReportMove, &move, sizeof move);
}

TDriverRun RunDriver(const char* fenText, int n, bool all, u8 levels, u8 safeMode, u32 forced, int pliesAboveRoot)
{
    TDriverRun run;
    TFenProblem fen;
    std::string error;
    EXPECT_TRUE(fen.SetUp(fenText, n, error)) << error;
    TProblemContext& p = fen.Problem();
    TChessboard& board = *p.StartBoard;
    CheckStartPositionForTask(board, p.Plies, true, nullptr);
    SetUpTemporaryRegisterForSolve(p);
    p.SolvingMode = all ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
    p.Threads = 2;
    p.MultithreadingLevels = levels;
    p.SafeMode = safeMode;
    p.ForcedHeuristics = forced;
    // A position that a longer line leads to: its search root lies that many plies higher.
    board.RootPliesLeft = (u16)(board.PliesLeft + pliesAboveRoot);
    const TChessboard before = board;
    p.SolutionFoundCallback = &RecordEndReport;
    EndReportMove = TMove{0, 0, 0, 0};
    p.SolveState.BeginSolve();
    TKeyMoveList keys;
    run.Result = SolveMultithreaded<false>(&board, p.Plies, &keys, false);
    run.Keys = SortedKeys(keys.Moves);
    run.FinishedThreads = (int)p.FinishedThreads;
    run.LevelsAfter = p.MultithreadingLevels;
    run.FirstJob = MoveName(EndReportMove);
    run.PassAfter = board.Pass;
    run.HeurAfter = board.Heur;
    run.LastProgressTick = board.PlyStack->SearchState.Data.LastProgressTick;
    run.BoardKept = std::memcmp(board.Fields, before.Fields, 64) == 0 && board.BlackBishops == before.BlackBishops &&
                    board.OneColourMode() == before.OneColourMode();
    return run;
}

std::vector<std::string> ExactKeys(const char* fenText, int n)
{
    TFenProblem fen;
    std::string error;
    EXPECT_TRUE(fen.SetUp(fenText, n, error)) << error;
    TSolveRunOptions options;
    options.bAllSolutions = true;
    options.bNoHeuristics = true;
    return SortedKeys(SolveProblemForBench(fen.Problem(), options).KeyMoves);
}

// A lone white queen against one free black rook is dealt to threads at its first moves only: the driver
// takes the problem's levels down to one, not in safe mode and not when Black has another free officer. The
// keys are those of the exact search either way.
TEST(MultithreadedSolveDriver, LoneQueenAgainstAFreeRookSplitsOnlyItsFirstMoves)
{
    const struct {
        const char* Fen;
        u8 SafeMode;
        u8 Levels;
    } cases[] = {
        {"4k3/8/4K3/8/8/8/3r4/7Q w - - 0 1", 0, 1},
        {"4k3/8/4K3/8/8/8/3r4/7Q w - - 0 1", 1, 2},
        {"4k3/8/4K3/8/8/3b4/3r4/7Q w - - 0 1", 0, 2},
        {"4k3/8/4K3/8/8/8/3r4/6RQ w - - 0 1", 0, 2},
    };
    for (const auto& c : cases) {
        const TDriverRun run = RunDriver(c.Fen, 3, true, 2, c.SafeMode, 0, 0);
        EXPECT_EQ((int)run.LevelsAfter, (int)c.Levels) << c.Fen << " safe mode " << (int)c.SafeMode;
        EXPECT_EQ(run.Keys, ExactKeys(c.Fen, 3)) << c.Fen << " safe mode " << (int)c.SafeMode;
        // A problem this short deals its first moves to the threads of every level.
        EXPECT_EQ(run.FinishedThreads, run.LevelsAfter == 1 ? 2 : 4) << c.Fen;
    }
}

// Without special heuristics the workers start in the first pass, as with them; what that pass leaves
// doubtful the last pass decides: the keys are those of the exact search, and a problem without a mate
// answers "no key", not "undecided".
TEST(MultithreadedSolveDriver, WorkersStartInTheFirstPassWithoutSpecialHeuristics)
{
    const struct {
        const char* Fen;
        int N;
    } cases[] = {{"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2}, {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 2}};
    for (const auto& c : cases) {
        const std::vector<std::string> exact = ExactKeys(c.Fen, c.N);
        for (const bool all : {true, false}) {
            SCOPED_TRACE(std::string(c.Fen) + (all ? " all" : " one"));
            const TDriverRun run = RunDriver(c.Fen, c.N, all, 1, 0, 0, 0);
            ASSERT_EQ(run.HeurAfter, 0u);
            EXPECT_EQ((int)run.PassAfter, 1);
            EXPECT_EQ(run.Result, exact.empty() ? SP_NO_KEY : SP_KEY_FOUND);
            if (all) EXPECT_EQ(run.Keys, exact);
            else if (!exact.empty()) {
                ASSERT_EQ(run.Keys.size(), 1u);
                EXPECT_TRUE(std::binary_search(exact.begin(), exact.end(), run.Keys[0])) << run.Keys[0];
            }
        }
    }
}

// Before the workers start the driver calls the progress hook with the root, when one is installed, and stores
// the time as the root's last progress call in either case.
TEST(MultithreadedSolveDriver, StoresTheTimeOfTheProgressCallWithOrWithoutAHook)
{
    const TProgressCallback saved = ProgressCallback.load();
    for (const TProgressCallback hook : {(TProgressCallback) nullptr, &progresshook::Count}) {
        SCOPED_TRACE(hook ? "with a hook" : "without a hook");
        ProgressCallback = hook;
        const u64 before = GetTickCountMs();
        const TDriverRun run = RunDriver("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2, true, 1, 0, 0, 0);
        EXPECT_EQ(run.Result, SP_KEY_FOUND);
        EXPECT_GE(run.LastProgressTick, before);
    }
    ProgressCallback = saved;
}

// A bishop ending with bishops of opposite colours, met below the search root with one-colour play chosen, is
// solved first on one thread with the black bishop lifted off, in either solving mode; the moves that search
// proves go first among the jobs (the first move the driver names at its end), and the workers decide every
// move on the whole board. The keys are those of the exact search, in both modes: in the first case the
// lifted board has a mate that the whole board has not (the bishop stops the pawn once it leaves White's
// colour). The board is given back as it came.
TEST(MultithreadedSolveDriver, BishopEndingBelowTheRootIsSolvedOnOneColourFirst)
{
    const struct {
        const char* Fen;
        const char* LiftedKey;
    } cases[] = {{"8/8/4b3/2P5/7K/8/7B/7k w - - 0 1", "h2g3"}, {"8/8/1B2b3/2P5/1K6/6P1/3N4/k7 w - - 0 1", "b4a3"}};
    for (const auto& c : cases) {
        const std::vector<std::string> exact = ExactKeys(c.Fen, 7);
        for (const bool all : {false, true}) {
            SCOPED_TRACE(std::string(c.Fen) + (all ? " all" : " one"));
            const TDriverRun run = RunDriver(c.Fen, 7, all, 1, 0, SH_ONECOLORPLAYPOSSIBLE, 2);
            EXPECT_EQ(run.Keys, exact);
            EXPECT_EQ(run.Result, exact.empty() ? SP_NO_KEY : SP_KEY_FOUND);
            EXPECT_EQ(run.FirstJob, c.LiftedKey);
            EXPECT_TRUE(run.BoardKept);
        }
    }
}

// The logging driver's one-colour search runs on the root's own ply stack, and a solve closes the moves log it
// finds there when it ends: the root's log is still the live one after it, neither closed under the driver
// nor opened anew with a second header.
TEST(MultithreadedSolveDriver, TheRootsMovesLogStaysLiveOverTheOneColourSearch)
{
    TTestFolder folder;
    const TWorkingFolder working(folder.Path());
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp("8/8/4b3/2P5/7K/8/7B/7k w - - 0 1", 7, error)) << error;
    TProblemContext& p = fen.Problem();
    TChessboard& board = *p.StartBoard;
    CheckStartPositionForTask(board, p.Plies, true, nullptr);
    SetUpTemporaryRegisterForSolve(p);
    p.SolvingMode = SMF_ALLSOLUTIONS;
    p.Threads = 2;
    p.MultithreadingLevels = 1;
    p.SafeMode = 0;
    p.ForcedHeuristics = SH_ONECOLORPLAYPOSSIBLE;
    board.RootPliesLeft = (u16)(board.PliesLeft + 2);
    p.SolutionFoundCallback = &RecordEndReport;
    EndReportMove = TMove{0, 0, 0, 0};
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    OpenMovesLog(board.PlyStack->SearchState);
    FILE* const live = s.MovesLogFile;
    ASSERT_NE(live, nullptr);
    p.SolveState.BeginSolve();
    TKeyMoveList keys;
    (void)SolveMultithreaded<true>(&board, p.Plies, &keys, false);
    EXPECT_EQ(MoveName(EndReportMove), "h2g3") << "the one-colour search did not run";
    EXPECT_EQ(s.MovesLogFile, live) << "the root's moves log was closed under the driver";
    EXPECT_EQ(s.MovesLogContext, s.ContextNumber);
    if (s.MovesLogFile == live) {
        EXPECT_GE(std::fputs("after the solve\n", live), 0);
        std::fclose(live);
        s.MovesLogFile = nullptr;
    }
}

// The islands of the white king belong to the solve that found them: a solve on one thread or on several
// starts with an empty island cache, whatever an earlier solve of the problem left in it.
TEST(SolveDrivers, EverySolveStartsWithoutTheIslandsOfAnEarlierOne)
{
    for (const int threads : {1, 2}) {
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 4, error)) << error;
        TIslandKey key{};
        key[0] = BPAWN;
        ASSERT_TRUE(fen.Problem().IslandCache.Store(key, std::make_shared<TIslandCacheEntry>(), false));
        TSolveRunOptions options;
        options.Threads = threads;
        options.bAllSolutions = true;
        const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
        EXPECT_EQ(report.Result, "mate") << threads << " threads";
        EXPECT_EQ(fen.Problem().IslandCache.Find(key), nullptr) << threads << " threads";
    }
}

} // namespace
