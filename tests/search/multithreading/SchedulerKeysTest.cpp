// The worker scheduler on long mates: their upper White nodes time-slice their moves over worker threads
// and still give exactly the keys of the plain search, on one, two and eight threads, in both solving
// modes, and also when the process may hold a single scheduler worker (the nodes then search most moves
// themselves). One test per case, thread count and mode, so that CTest's shares run them side by side.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "problems/ProblemContext.h"
#include "search/nodes/Scheduler.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// Mates in nine (and one without): their White nodes two and four plies below the root have enough
// plies left for the scheduler.
struct TLongCase {
    const char* Name;
    const char* Fen;
    int N;
    // The plain search's answer (the exact search on one thread without the scheduler, all solutions): the
    // position's key set, sorted, and its result. These are facts of the positions, recorded rather than solved
    // again by every process (the rook ending without a mate takes nearly two minutes): the generated tables
    // of K+R against K give the same for both rook endings (`kvbench gen-precalc DIR R`, then `kvbench
    // solve-fen FEN 9 --all --precalc DIR`), and the pawn ending's keys are those of the exact search in safe
    // mode and of the default solve on one and eight threads too.
    std::vector<std::string> Keys;
    const char* Result;
    // Whether a scheduled solve on one thread reaches the scheduler's levels, per mode (each mode has a case
    // that does). Where the solve is over before they are reached (the two mates when one solution is enough:
    // decided at once, without a node searched), the scheduler takes no part, and the case tests only that the
    // keys stay.
    bool bSchedulerInAllSolutions;
    bool bSchedulerInOneSolution;
};

const std::vector<TLongCase>& LongCases()
{
    // Blocked pawn pairs far from the play make each a position of more than seven men: the choice marks the
    // root of a smaller one as small (node flag 0x2), and the scheduler then takes no part at all.
    static const std::vector<TLongCase> cases = {
        {"RookNoMate", "8/8/8/3p1p1p/3P1P1P/8/1k6/R3K3 w - - 0 1", 9, {}, "nomate", true, true},
        {"PawnMate", "8/5P1k/5K2/8/8/p1p1p3/P1P1P3/8 w - - 0 1", 9, {"f6e6", "f6e7", "f7f8r"}, "mate", true, false},
        {"RookMate", "7k/5K2/8/p2p2p1/P2P2P1/8/8/6R1 w - - 0 1", 9,
         {"f7e6", "f7e7", "f7e8", "f7f6", "f7f8", "f7g6", "g1a1", "g1b1", "g1c1", "g1d1", "g1e1", "g1f1", "g1g2", "g1g3", "g1h1"},
         "mate", true, false},
    };
    return cases;
}

struct TSchedulerRun {
    int Case;
    int Threads;
    bool bAll;
    bool bWorkerCap;  // room for a single scheduler worker in the process
};

std::string RunName(const TSchedulerRun& run)
{
    return std::string(LongCases()[run.Case].Name) + "_" + std::to_string(run.Threads) + (run.Threads == 1 ? "_thread" : "_threads") +
           (run.bAll ? "_all" : "_one") + (run.bWorkerCap ? "_cap_1" : "");
}

void PrintTo(const TSchedulerRun& run, std::ostream* out) { *out << RunName(run); }

// The two mates (decided in seconds) first, then the long rook ending, its eight-thread run in both solutions
// first: CTest's shares take one run each (GoogleTest deals the tests out in turn), and the shares run by
// default are the first ones (the mates and one run of the rook ending; the others run with the long sweeps).
std::vector<TSchedulerRun> SchedulerRuns()
{
    std::vector<TSchedulerRun> runs;
    for (const int c : {1, 2, 0}) {
        for (const int threads : {8, 1, 2})
            for (const bool all : {true, false}) runs.push_back({c, threads, all, false});
        for (const int threads : {8, 1}) runs.push_back({c, threads, true, true});
    }
    return runs;
}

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
    // Normal rather than the default below-normal priority for the workers (those off the active line still
    // step down): the keys do not depend on it, and on a busy machine the lowered workers of a one-thread solve
    // got a third of the CPU they need.
    fen.Problem().ThreadPriority = 0;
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
    ::testing::Test::RecordProperty("SchedulerWorkers", std::to_string(run.SchedulerWorkers));
    return run;
}

void ExpectPlainKeys(const TLongCase& c, int threads, bool all, const std::string& what)
{
    const TRun scheduled = Solve(c, threads, all, 3);
    if (all) {
        EXPECT_EQ(scheduled.Keys, c.Keys) << c.Fen << " " << what << ": " << scheduled.Result;
    } else if (c.Keys.empty()) {
        EXPECT_TRUE(scheduled.Keys.empty()) << c.Fen << " " << what;
    } else {
        ASSERT_EQ(scheduled.Keys.size(), 1u) << c.Fen << " " << what << ": " << scheduled.Result;
        EXPECT_NE(std::find(c.Keys.begin(), c.Keys.end(), scheduled.Keys[0]), c.Keys.end()) << c.Fen;
    }
    EXPECT_EQ(scheduled.Result.substr(0, 4), std::string(c.Result).substr(0, 4)) << c.Fen << " " << what;
    if (threads == 1 && (all ? c.bSchedulerInAllSolutions : c.bSchedulerInOneSolution)) {
        EXPECT_GT(scheduled.SchedulerWorkers, 0u) << c.Fen << " " << what << ": the scheduler took no part";
    }
}

class SchedulerKeys : public ::testing::TestWithParam<TSchedulerRun> {};

// With room for one scheduler worker in the process, every other start fails: the node waits for the
// live worker, tries again, and searches the move itself when nothing is live.
TEST_P(SchedulerKeys, FindsThePlainKeys)
{
    const TSchedulerRun& run = GetParam();
    const TLongCase& c = LongCases()[run.Case];
    if (!run.bWorkerCap) {
        ExpectPlainKeys(c, run.Threads, run.bAll, run.bAll ? "all solutions" : "one solution");
        return;
    }
    SetSchedulerWorkerCap(1);
    ExpectPlainKeys(c, run.Threads, run.bAll, run.Threads == 1 ? "cap 1" : "cap 1, " + std::to_string(run.Threads) + " threads");
    SetSchedulerWorkerCap(0);
    EXPECT_GE(SchedulerWorkerCap(), 1u);
    EXPECT_EQ(LiveSchedulerWorkers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(WorkerScheduler, SchedulerKeys, ::testing::ValuesIn(SchedulerRuns()),
                         [](const ::testing::TestParamInfo<TSchedulerRun>& info) { return RunName(info.param); });

} // namespace
