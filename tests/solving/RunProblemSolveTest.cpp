// One run of a problem as the window starts it: the settings it decides before the engine (scheduler levels,
// sort indications from the main variant), the runs that search nothing (mirror-only problems, a declined
// question, a stored result), and the solving-time budget that stops a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/GlobalRegisterCoverageHook.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "problems/Variants.h"
#include "globalregister/PrecalcSettings.h"
#include "temporaryregister/ChessboardRegister.h"
#include "solving/run/RunProblemSolve.h"
#include "solving/run/RunSettings.h"
#include "solving/run/SolvingTimeWatcher.h"
#include "solving/run/StartPositionLookup.h"
#include "solving/results/StoredResults.h"
#include "tablebase/TablebaseCache.h"
#include "search/boardmeasures/ProgressLine.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/ProgressCallback.h"
#include "solving/progress/ProgressDisplay.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/TestBoards.h"
#include "tests/support/ThreadWaits.h"

namespace {

constexpr const char* LongFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";
constexpr const char* RooksFen = "6k1/8/6K1/8/8/8/8/R1R5 w - - 0 1";

// The stored result of RooksFen's mate in one, as an earlier solve leaves it: the key Rc1-c8.
void StoreMateInOneKey(TProblemContext& problem)
{
    TSolvedProblemSummary& summary = problem.SolvedProblemRegister->Summary;
    summary.Plies = 1;
    summary.HasPartialResult = 1;
    summary.PartialHasKeyMove = 1;
    summary.PartialKeyFrom = Sq("c1");
    summary.PartialKeyTo = Sq("c8");
}

class RunProblemSolveTest : public testing::Test {
protected:
    void SetUp() override { m_SavedBudget = EngineSettings.SolvingTimeBudgetSeconds; }
    void TearDown() override { EngineSettings.SolvingTimeBudgetSeconds = m_SavedBudget; }
    TProblemContext& Problem(const char* fen, int n, bool bAll = false)
    {
        std::string error;
        EXPECT_TRUE(m_Fen.SetUp(fen, n, error)) << error;
        TProblemContext& problem = m_Fen.Problem();
        problem.SolvingMode = bAll ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        problem.Threads = 1;
        problem.SolveState.BeginSolve();
        return problem;
    }
    static std::string Keys(const TSolveResult& result)
    {
        std::vector<std::string> names;
        for (const TMove& m : result.KeyMoves) names.push_back(SquareName(m.From) + SquareName(m.To));
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
        return text;
    }

    TFenProblem m_Fen;
    uint32_t m_SavedBudget = 0;
};

TEST(SchedulerLevels, StartLateInTheTreeAndNeverExceedTheLimit)
{
    struct TCase {
        u16 plies;
        bool bLate;
        i16 limit;
        i16 levels;
    } cases[] = {
        {15, false, 7, 0}, {17, false, 7, 1}, {29, false, 7, 7}, {31, false, 7, 7}, {29, false, 3, 3},
        {17, true, 7, 0},  {19, true, 7, 1},  {13, false, -1, -1}, {17, false, -1, -1}, {9, false, 0, 0},
    };
    for (const TCase& c : cases) {
        TChessboard board{};
        board.RootPliesLeft = c.plies;
        board.NodeFlags = c.bLate ? 0x2 : 0;
        EXPECT_EQ(GetSchedulerLevels(board, c.limit), c.levels) << c.plies << " plies, late " << c.bLate << ", limit " << c.limit;
    }
}

TEST(QueensAndPawns, NineOfOneColourAreTheMost)
{
    EXPECT_TRUE(HasAtMostNineQueensAndPawnsEach(BoardFromPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR")));
    EXPECT_TRUE(HasAtMostNineQueensAndPawnsEach(BoardFromPlacement("k7/8/8/8/8/8/PPPPPPPP/Q6K")));
    EXPECT_FALSE(HasAtMostNineQueensAndPawnsEach(BoardFromPlacement("k7/8/8/8/8/8/PPPPPPPP/QQ5K")));
    EXPECT_FALSE(HasAtMostNineQueensAndPawnsEach(BoardFromPlacement("kqq5/pppppppp/8/8/8/8/8/7K")));
    EXPECT_NE(QueensAndPawnsQuestion().find(L"Do you want to continue anyway?"), std::wstring::npos);
}

TEST_F(RunProblemSolveTest, TheMainVariantGivesTheSortIndicationsOfWhitesMoves)
{
    TProblemContext& problem = Problem(RooksFen, 2);
    TVariant variant;
    variant.Name = GetLocalMainVariantName();
    variant.Moves = {{TMove{Sq("a1"), Sq("a7"), 0, 0}, "", L""}, {TMove{Sq("g8"), Sq("f8"), 0, 0}, "", L""},
                     {TMove{Sq("a7"), Sq("a8"), 0, 0}, "", L""}};
    EXPECT_EQ(MainVariantToSortIndications(variant, *problem.StartBoard), "1.Ra1-a7; 2.Ra7-a8+");
    // An illegal move ends the walk.
    variant.Moves[1].Move = TMove{Sq("g8"), Sq("g7"), 0, 0};
    EXPECT_EQ(MainVariantToSortIndications(variant, *problem.StartBoard), "1.Ra1-a7");

    variant.Moves[1].Move = TMove{Sq("g8"), Sq("f8"), 0, 0};
    problem.Variants[variant.Name] = variant;
    DecideSortIndications(problem, false);
    EXPECT_TRUE(problem.ActiveSortIndications.empty()) << "neither the option nor the problem asks for it";
    DecideSortIndications(problem, true);
    ASSERT_EQ(problem.ActiveSortIndications.size(), 2u);
    EXPECT_EQ(problem.ActiveSortIndications.begin()->second[0].From, Sq("a1"));
    problem.OptionFlags |= PO_USEMAINVARIANTASSORTINDICATIONS;
    DecideSortIndications(problem, false);
    EXPECT_EQ(problem.ActiveSortIndications.size(), 2u);
    // Asked for the main variant's hints, the run takes them also when the variant gives none: the file's
    // hints do not come back.
    ParseSortIndications(problem.SortIndications, "1.Rc1-c8");
    problem.Variants[variant.Name].Moves = {{TMove{Sq("g6"), Sq("g7"), 0, 0}, "", L""}};
    EXPECT_EQ(MainVariantToSortIndications(problem.Variants[variant.Name], *problem.StartBoard), "");
    DecideSortIndications(problem, false);
    EXPECT_TRUE(problem.ActiveSortIndications.empty());
    // A hint that does not parse (a move from an empty square) is the run's error; the file's hints stand.
    problem.Variants[variant.Name].Moves = {{TMove{Sq("d4"), Sq("d5"), 0, 0}, "", L""}};
    EXPECT_THROW(DecideSortIndications(problem, false), std::string);
    ASSERT_EQ(problem.ActiveSortIndications.size(), 1u);
    EXPECT_EQ(problem.ActiveSortIndications.begin()->second[0].From, Sq("c1"));
    problem.OptionFlags &= ~PO_USEMAINVARIANTASSORTINDICATIONS;
    DecideSortIndications(problem, false);
    EXPECT_EQ(problem.ActiveSortIndications.size(), 1u) << "without the request the file's hints count";
}

// The run keeps the position after its first key, whether the key was searched or read from the stored
// results.
TEST_F(RunProblemSolveTest, TheRunKeepsThePositionAfterTheFirstKey)
{
    for (const bool bStored : {false, true}) {
        TProblemContext& problem = Problem(RooksFen, 1);
        if (bStored) {
            StoreMateInOneKey(problem);
        }
        problem.PositionAfterFirstKey.reset();
        TRunRequest request;
        request.bUseStoredResult = bStored;
        TRunOutcome outcome;
        const TSolveResult result = RunProblemSolve(problem, request, outcome);
        ASSERT_FALSE(result.KeyMoves.empty()) << "stored " << bStored;
        EXPECT_EQ(outcome.bFromStoredResult, bStored);
        const TChessboard* after = problem.PositionAfterFirstKey.get();
        ASSERT_NE(after, nullptr) << "stored " << bStored;
        EXPECT_EQ(after->Parent, problem.StartBoard);
        EXPECT_EQ(after->Fields[result.KeyMoves[0].To], WROOK);
        EXPECT_EQ(after->Fields[result.KeyMoves[0].From], EMPTY);
        EXPECT_EQ(after->PliesLeft, problem.StartBoard->PliesLeft - 1);
    }
}

// The caller's required heuristics and the mailbox of found keys belong to the run from its start, also to
// one that ends before the engine is called (here: the user does not go on with too many queens and pawns).
std::atomic<u32> MaskDuringRun{0};
std::atomic<bool> bMailboxDuringRun{false};

TEST_F(RunProblemSolveTest, TheRunHoldsItsRequiredHeuristicsAndItsMailboxFromItsStart)
{
    TProblemContext& problem = Problem("7k/8/6K1/Q7/8/PPPPPPPP/8/Q7 w - - 0 1", 1, true);
    problem.RequiredHeuristics = 0;
    TRunRequest request;
    request.RequiredHeuristics = 0x4;
    static TProblemContext* asked;
    asked = &problem;
    request.AskToContinue = [](const std::wstring&) {
        MaskDuringRun = asked->RequiredHeuristics;
        bMailboxDuringRun = asked->FoundKeyMoveBuffer != nullptr;
        return false;
    };
    TRunOutcome outcome;
    EXPECT_TRUE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    EXPECT_TRUE(outcome.bNotSearched);
    EXPECT_EQ(MaskDuringRun.load(), 0x4u);
    EXPECT_TRUE(bMailboxDuringRun.load());
    EXPECT_EQ(problem.RequiredHeuristics, 0u);
    EXPECT_EQ(problem.FoundKeyMoveBuffer, nullptr);
}

TEST_F(RunProblemSolveTest, AMirrorOnlyProblemIsSearchedOnlyInABatch)
{
    TProblemContext& problem = Problem(RooksFen, 1, true);
    problem.OptionFlags |= PO_MIRRORONLY;
    TRunRequest request;
    TRunOutcome outcome;
    EXPECT_TRUE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    EXPECT_TRUE(outcome.bNotSearched);
    EXPECT_EQ(problem.NodeCounter.load(), 0u);
    request.bBatchMode = true;
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "a1a8 c1c8");
    EXPECT_FALSE(outcome.bNotSearched);
}

// The preparation decides the solving mode: a problem marked ALLSOLUTIONS is solved for all its solutions
// whatever was asked. The window's solve thread prepares its problem before the run; a batch run prepares its
// own. The key list of the result carries its flag byte (no move listed twice), as the problem's does.
TEST_F(RunProblemSolveTest, AProblemMarkedAllSolutionsIsSolvedForAllOfThem)
{
    struct TCase {
        bool bAll;
        u16 options;
        bool bBatch;
        size_t keys;
        u8 mode;
    } cases[] = {
        {false, 0, false, 1, SMF_SINGLESOLUTION},
        {false, PO_ALLSOLUTIONS, false, 2, SMF_ALLSOLUTIONS},
        {true, 0, false, 2, SMF_ALLSOLUTIONS},
        {true, PO_ALLSOLUTIONS, false, 2, SMF_ALLSOLUTIONS},
        {false, PO_ALLSOLUTIONS, true, 2, SMF_ALLSOLUTIONS},
    };
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem(RooksFen, 1, c.bAll);
        problem.OptionFlags = c.options;
        if (!c.bBatch) problem.PrepareForSolving(0);
        TRunRequest request;
        request.bBatchMode = c.bBatch;
        TRunOutcome outcome;
        testing::internal::CaptureStdout();
        const TSolveResult result = RunProblemSolve(problem, request, outcome);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.KeyMoves.size(), c.keys) << "all " << c.bAll << ", options " << c.options;
        EXPECT_EQ(problem.SolvingMode, c.mode) << "all " << c.bAll << ", options " << c.options;
        EXPECT_EQ(result.Flag, 1) << "all " << c.bAll << ", options " << c.options;
        EXPECT_EQ(problem.FoundKeyMovesFlag, 1);
    }
}

// The thread count of a run: the file's THREADS value over the count asked for; 0 is the number of physical
// cores. Counts above the 64 threads a node starts at most are kept (the drivers bound their own threads). A
// forced count marks the solving mode.
TEST_F(RunProblemSolveTest, TheThreadCountOfARun)
{
    const u8 cores = (u8)std::clamp<u32>(GetPhysicalCoreCount(), 1, 255);
    struct TCase {
        u8 fileThreads;
        u8 asked;
        u8 forced;
        u8 threads;
        u8 mode;
    } cases[] = {
        {255, 0, 0, cores, SMF_SINGLESOLUTION}, {255, 100, 0, 100, SMF_SINGLESOLUTION}, {200, 3, 0, 200, SMF_SINGLESOLUTION},
        {255, 1, 6, 6, SMF_SINGLESOLUTION | SMF_MULTITHREADED}, {5, 1, 6, 5, SMF_SINGLESOLUTION | SMF_MULTITHREADED},
    };
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem(RooksFen, 1);
        problem.FileThreads = c.fileThreads;
        problem.Threads = c.asked;
        EXPECT_EQ(problem.PrepareForSolving(c.forced), problem.StartBoard);
        EXPECT_EQ(problem.Threads, c.threads) << "THREADS " << (int)c.fileThreads << ", asked " << (int)c.asked << ", forced " << (int)c.forced;
        EXPECT_EQ(problem.SolvingMode, c.mode) << "THREADS " << (int)c.fileThreads << ", asked " << (int)c.asked << ", forced " << (int)c.forced;
    }
    // The levels to start from: the header's scheduler levels over the option's; a forced count takes the
    // header's multithreading levels, else the option's.
    const TGlobalGuard<std::atomic<uint8_t>> levelsOption(EngineSettings.MultithreadingLevels, 2);
    struct TLevelsCase {
        i16 fileScheduler;
        u8 fileLevels;
        u8 forced;
        u8 scheduler;
        u8 levels;
    } levelCases[] = {{-1, 255, 4, (u8)EngineSettings.SchedulerLevels.load(), 2}, {3, 255, 4, 3, 2}, {0, 3, 4, 0, 3}};
    for (const TLevelsCase& c : levelCases) {
        TProblemContext& problem = Problem(RooksFen, 1);
        problem.FileSchedulerLevels = c.fileScheduler;
        problem.FileThreadLevels = c.fileLevels;
        problem.CustomScheduler = 1;
        problem.PrepareForSolving(c.forced);
        EXPECT_EQ(problem.SchedulerLevels, c.scheduler) << "SCHEDULERLEVELS " << c.fileScheduler;
        EXPECT_EQ(problem.CustomScheduler, c.scheduler == 0 ? 0 : 1) << "SCHEDULERLEVELS " << c.fileScheduler;
        EXPECT_EQ(problem.MultithreadingLevels, c.levels) << "levels " << (int)c.fileLevels;
    }
    // A run on 100 threads keeps its count and finds its keys.
    TProblemContext& problem = Problem(RooksFen, 1, true);
    problem.FileThreads = 255;
    problem.Threads = 100;
    TRunRequest request;
    TRunOutcome outcome;
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "a1a8 c1c8");
    EXPECT_EQ(problem.Threads, 100);
}

// With every mailbox of found keys taken by other runs, an all-solutions run says so and goes on without one.
std::vector<std::wstring> RunWarnings;

TEST_F(RunProblemSolveTest, AllMailboxesTakenAreSaidAndTheRunGoesOn)
{
    std::vector<TKeyMoveRing*> taken;
    while (TKeyMoveRing* ring = AcquireKeyMoveRing()) taken.push_back(ring);
    RunWarnings.clear();
    TRunRequest request;
    request.Warn = [](const std::wstring& text) { RunWarnings.push_back(text); };
    TRunOutcome outcome;
    EXPECT_EQ(Keys(RunProblemSolve(Problem(RooksFen, 1, true), request, outcome)), "a1a8 c1c8");
    ASSERT_EQ(RunWarnings.size(), 1u);
    EXPECT_EQ(RunWarnings[0], L"Too many problems being solved at the same time.");
    EXPECT_EQ(Keys(RunProblemSolve(Problem(RooksFen, 1), request, outcome)).size(), 4u);
    EXPECT_EQ(RunWarnings.size(), 1u) << "a one-solution run needs no mailbox";
    for (TKeyMoveRing* ring : taken) ReleaseKeyMoveRing(ring);
    EXPECT_EQ(Keys(RunProblemSolve(Problem(RooksFen, 1, true), request, outcome)), "a1a8 c1c8");
    EXPECT_EQ(RunWarnings.size(), 1u) << "a free mailbox";
}

// The positions an earlier best-defence analysis recorded with their costs are that analysis's: a run empties
// the map before it searches, as the analysis does before it starts.
TEST_F(RunProblemSolveTest, ARunEmptiesTheHeuristicPositionMap)
{
    TProblemContext& problem = Problem(RooksFen, 1, true);
    TPositionSquares squares{};
    std::copy(std::begin(problem.StartBoard->Fields), std::end(problem.StartBoard->Fields), squares.begin());
    problem.HeuristicPositions[0][squares] = 12;
    TRunRequest request;
    TRunOutcome outcome;
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "a1a8 c1c8");
    EXPECT_TRUE(problem.HeuristicPositions.empty());
}

// The solve's clock as these tests step it: the root analysis takes 900 ms, the rest no time.
u64 SteppedClock = 0;
u64 ReadSteppedClock(const TProblemContext&) { return SteppedClock; }
void AdvanceClockAtFirstRelaxation(TProblemContext&, TSolvePhase phase)
{
    static bool advanced = false;
    if (phase == TSolvePhase::Relaxation && !advanced) SteppedClock += 900;
    if (phase == TSolvePhase::Relaxation) advanced = true;
    if (phase == TSolvePhase::None) advanced = false;
}
std::vector<std::string> TimeRuleLines;
void CaptureTimeRuleLine(const char* text)
{
    if (std::string(text).rfind("Time dependent relaxation", 0) == 0) TimeRuleLines.push_back(text);
}

// The dry run of the relaxation, right after the root analysis, measures its time-dependent step from the start
// of the solve: a root analysis of 900 ms leaves that step accepted there, as the passes will find it. A problem
// solved before (or never) must not make it look like an old solve's step.
TEST_F(RunProblemSolveTest, TheRelaxationsDryRunMeasuresFromTheStartOfTheSolve)
{
    for (const u64 earlierStart : {u64{0}, u64{20000}}) {
        TProblemContext& problem = Problem(RooksFen, 3);
        problem.ForcedHeuristics = SH_FINDFORCEDMATE;
        problem.SolveClock = &ReadSteppedClock;
        problem.PhaseHook = &AdvanceClockAtFirstRelaxation;
        problem.SolveStartTick = problem.RelaxClockResetTicks = earlierStart;
        AdvanceClockAtFirstRelaxation(problem, TSolvePhase::None);
        SteppedClock = 50000;
        TimeRuleLines.clear();
        const TProgramLogHook before = SetProgramLogHook(&CaptureTimeRuleLine);
        TRunRequest request;
        TRunOutcome outcome;
        const TSolveResult result = RunProblemSolve(problem, request, outcome);
        SetProgramLogHook(before);
        EXPECT_FALSE(result.KeyMoves.empty()) << earlierStart;
        ASSERT_FALSE(TimeRuleLines.empty()) << "the dry run never reached the time-dependent step as a quick one, earlier start "
                                            << earlierStart;
        EXPECT_EQ(TimeRuleLines[0], "Time dependent relaxation near the limit: calcTime=900 msec.; limit=1000 msec. "
                                    "(additional relaxation accepted)");
    }
}

// A run given no thread count keeps the multithreading levels its problem was prepared with (the search reads
// them while it runs: the verdict on a first move sees them): the header's THREADS n^m and the option decide
// the levels anew only for a forced count (PrepareForSolving). The count itself is the header's.
std::atomic<int> LevelsAtKey{-1};

TEST_F(RunProblemSolveTest, ARunGivenNoThreadCountKeepsItsPreparedLevels)
{
    struct TCase {
        u8 option;
        u8 threads;
        u8 fileLevels;
        u8 prepared;
    } cases[] = {
        {2, 2, 3, 2},    // THREADS 2^3
        {2, 4, 1, 0},    // THREADS 4^1, prepared without a level
        {2, 2, 255, 1},  // THREADS 2
        {2, 1, 3, 2},    // one thread
        {0, 2, 0, 0},    // THREADS 2^0
    };
    for (const TCase& c : cases) {
        const TGlobalGuard<std::atomic<uint8_t>> option(EngineSettings.MultithreadingLevels, c.option);
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(RooksFen, 2, error)) << error;
        TProblemContext& problem = fen.Problem();
        problem.SolvingMode = SMF_SINGLESOLUTION;
        problem.SolveState.BeginSolve();
        problem.FileThreads = c.threads;
        problem.FileThreadLevels = c.fileLevels;
        // As the solve thread prepares its problem before the run: the header's count, no forced one.
        problem.PrepareForSolving(0);
        problem.MultithreadingLevels = c.prepared;
        LevelsAtKey = -1;
        problem.FirstMoveVerdictHook = [](TProblemContext& p, const TMove&, i8, u32) {
            if (LevelsAtKey < 0) LevelsAtKey = p.MultithreadingLevels;
        };
        TRunRequest request;
        TRunOutcome outcome;
        const std::string what = "THREADS " + std::to_string(c.threads) + "^" + std::to_string(c.fileLevels) + ", option " +
                                 std::to_string(c.option);
        EXPECT_FALSE(RunProblemSolve(problem, request, outcome).KeyMoves.empty()) << what;
        EXPECT_EQ(problem.Threads, c.threads) << what;
        EXPECT_EQ(problem.MultithreadingLevels, c.prepared) << what;
        EXPECT_EQ(LevelsAtKey.load(), c.prepared) << what;
        problem.FirstMoveVerdictHook = nullptr;
    }
}

// A solve on several threads without a level finds what the solve on one thread finds: every key for all
// solutions, and no other first move.
TEST_F(RunProblemSolveTest, ASolveOnSeveralThreadsWithoutALevelFindsEveryKey)
{
    const TGlobalGuard<std::atomic<uint8_t>> option(EngineSettings.MultithreadingLevels, 0);
    struct TCase {
        const char* fen;
        int n;
    } cases[] = {{"8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3}, {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4},
                    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 6}};
    for (const TCase& c : cases) {
        std::string keys[2];
        for (const u8 threads : {1, 4}) {
            TProblemContext& problem = Problem(c.fen, c.n, true);
            problem.FileThreads = threads;
            problem.MultithreadingLevels = 0;
            // As the solve thread prepares its problem before the run.
            problem.PrepareForSolving(0);
            TRunRequest request;
            TRunOutcome outcome;
            keys[threads > 1] = Keys(RunProblemSolve(problem, request, outcome));
            EXPECT_EQ(problem.Threads, threads) << c.fen;
            EXPECT_EQ(problem.MultithreadingLevels, 0) << c.fen << ", " << (int)threads << " threads";
            EXPECT_FALSE(problem.SolveState.IsStopped()) << c.fen << ", " << (int)threads << " threads";
        }
        EXPECT_FALSE(keys[0].empty()) << c.fen;
        EXPECT_EQ(keys[1], keys[0]) << c.fen;
    }
}

// The header's budget of precalculated data is the one the data loads are measured against while the problem
// is solved (the verdict on a first move reads it); the options' quota comes back when the run ends.
std::atomic<u64> QuotaAtKey{0};

TEST_F(RunProblemSolveTest, TheHeaderBudgetOfPrecalculatedDataHoldsForTheRun)
{
    constexpr u64 OptionsQuota = 64ull << 20;
    const TGlobalGuard<std::atomic<uint64_t>> quota(EngineSettings.PrecalcMemoryQuotaBytes, OptionsQuota);
    struct TCase {
        u16 options;
        i32 globRegMB;
        u64 budget;
    } cases[] = {
        {0, -1, OptionsQuota},       // neither: the options' quota
        {0, 7, 7ull << 20},          // GLOBREGMB 7
        {0, 0, 0},                   // GLOBREGMB 0
        {PO_NOGLOBREG, -1, 0},       // NOGLOBREG
        {PO_NOGLOBREG, 7, 0},        // NOGLOBREG before GLOBREGMB
    };
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem(RooksFen, 1);
        problem.OptionFlags = c.options;
        problem.FileGlobRegMB = c.globRegMB;
        QuotaAtKey = ~0ull;
        problem.FirstMoveVerdictHook = [](TProblemContext&, const TMove&, i8, u32) { QuotaAtKey = ReadPrecalcSettings().MemoryQuotaBytes; };
        TRunRequest request;
        TRunOutcome outcome;
        EXPECT_FALSE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
        EXPECT_EQ(QuotaAtKey.load(), c.budget) << "options " << c.options << ", GLOBREGMB " << c.globRegMB;
        EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, OptionsQuota) << "after the run";
        problem.FirstMoveVerdictHook = nullptr;
    }
}

// Runs that overlap: the one that started last and still runs decides.
TEST(RunPrecalcBudget, TheLastRunStillUnderWayDecides)
{
    constexpr u64 OptionsQuota = 64ull << 20;
    const TGlobalGuard<std::atomic<uint64_t>> quota(EngineSettings.PrecalcMemoryQuotaBytes, OptionsQuota);
    TProblemContext seven, none, off;
    seven.FileGlobRegMB = 7;
    off.OptionFlags = PO_NOGLOBREG;
    auto first = std::make_unique<TRunPrecalcBudget>(seven);
    EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, 7ull << 20);
    {
        const TRunPrecalcBudget second(none);
        EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, OptionsQuota);
        auto third = std::make_unique<TRunPrecalcBudget>(off);
        EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, 0u);
        first.reset();  // the first ends while the others run
        EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, 0u);
        third.reset();
        EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, OptionsQuota);
    }
    EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, OptionsQuota);
    const TRunPrecalcBudget last(seven);
    EXPECT_EQ(ReadPrecalcSettings().MemoryQuotaBytes, 7ull << 20);
}

// Without a window a batch shows its progress on the console: a mate in five passes a progress point at
// once (its root has nine plies). A run for the window leaves the window's hook alone; a batch leaves the
// console line in force when it ends, unless the pass hook gave the progress to the window that shows its
// problem.
TEST_F(RunProblemSolveTest, ABatchPrintsTheConsoleProgressLine)
{
    TProblemContext& problem = Problem("7k/8/8/8/5K2/8/8/R7 w - - 0 1", 5);
    const TGlobalGuard progressHook(ProgressCallback, nullptr);
    TRunRequest request;
    TRunOutcome outcome;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "f4g5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ProgressCallback.load(), nullptr);
    TProblemContext& again = Problem("7k/8/8/8/5K2/8/8/R7 w - - 0 1", 5);
    request.bBatchMode = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Keys(RunProblemSolve(again, request, outcome)), "f4g5");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Pass "), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\n'), std::string::npos) << "each line is ended by a carriage return only";
    EXPECT_EQ(ProgressCallback.load(), &PrintProgressLine);
    // The pass hook of a problem the window shows gives the window its progress back at once.
    TProblemContext& shown = Problem("7k/8/8/8/5K2/8/8/R7 w - - 0 1", 5);
    static std::atomic<int> windowUpdates{0};
    windowUpdates = 0;
    shown.PassHook = [](TProblemContext&) { SetProgressCallback([](const TChessboard*, unsigned long long) { ++windowUpdates; }); };
    testing::internal::CaptureStdout();
    EXPECT_EQ(Keys(RunProblemSolve(shown, request, outcome)), "f4g5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GT(windowUpdates.load(), 0);
    EXPECT_NE(ProgressCallback.load(), nullptr);
    EXPECT_NE(ProgressCallback.load(), &PrintProgressLine) << "the window keeps its progress after the run";
    shown.PassHook = nullptr;
}

TEST_F(RunProblemSolveTest, TooManyQueensAndPawnsAskFirstAndNoEndsTheRun)
{
    TProblemContext& problem = Problem("7k/8/6K1/Q7/8/PPPPPPPP/8/Q7 w - - 0 1", 1, true);
    static int questions = 0;
    static bool bAnswer = false;
    questions = 0;
    TRunRequest request;
    request.AskToContinue = [](const std::wstring&) {
        ++questions;
        return bAnswer;
    };
    TRunOutcome outcome;
    EXPECT_TRUE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    EXPECT_TRUE(outcome.bNotSearched);
    EXPECT_EQ(questions, 1);
    bAnswer = true;
    EXPECT_FALSE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    EXPECT_EQ(questions, 2);
    // A batch asks nothing.
    request.bBatchMode = true;
    RunProblemSolve(problem, request, outcome);
    EXPECT_EQ(questions, 2);
}

TEST_F(RunProblemSolveTest, AStoredSingleKeyAnswersLongerRequestsAndAStoredFailureShorterOnes)
{
    TProblemContext& problem = Problem(RooksFen, 1);
    TSolvedProblemSummary& summary = problem.SolvedProblemRegister->Summary;
    std::vector<TMove> keys;
    u8 flag = 0;
    TStoredResultInfo info;
    EXPECT_FALSE(FindStoredResult(problem, 9, keys, flag, info));
    summary.Plies = 9;
    summary.HasPartialResult = 1;
    summary.PartialDate = 20240501;
    summary.PartialHasKeyMove = 0;
    EXPECT_TRUE(FindStoredResult(problem, 7, keys, flag, info));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(info.Date, 20240501u);
    EXPECT_FALSE(FindStoredResult(problem, 11, keys, flag, info));
    summary.PartialHasKeyMove = 1;
    summary.PartialKeyFrom = Sq("a1");
    summary.PartialKeyTo = Sq("a8");
    EXPECT_TRUE(FindStoredResult(problem, 11, keys, flag, info));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].To, Sq("a8"));
    EXPECT_FALSE(FindStoredResult(problem, 7, keys, flag, info));
    // The key list of exactly the requested length comes first.
    summary.HasCompleteResult = 1;
    summary.CompleteDate = 20250102;
    problem.SolvedProblemRegister->SummaryMoves = {(u32)Sq("a1") | ((u32)Sq("a8") << 8), (u32)Sq("c1") | ((u32)Sq("c8") << 8)};
    EXPECT_TRUE(FindStoredResult(problem, 9, keys, flag, info));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(info.Date, 20250102u);
}

// Every run starts its progress afresh (no unit done, one unit in all, no further pass registered), also one
// that ends without a search: a mirror-only problem from the window, refused queens and pawns, a stored result.
TEST_F(RunProblemSolveTest, EveryRunStartsItsProgressAfresh)
{
    enum class TPath { MirrorOnly, QueensRefused, StoredResult };
    for (const TPath path : {TPath::MirrorOnly, TPath::QueensRefused, TPath::StoredResult}) {
        const bool bQueens = path == TPath::QueensRefused;
        TProblemContext& problem = Problem(bQueens ? "7k/8/6K1/Q7/8/PPPPPPPP/8/Q7 w - - 0 1" : RooksFen, 1, true);
        TRunRequest request;
        if (path == TPath::MirrorOnly) problem.OptionFlags |= PO_MIRRORONLY;
        if (bQueens) request.AskToContinue = [](const std::wstring&) { return false; };
        if (path == TPath::StoredResult) {
            StoreMateInOneKey(problem);
            request.bUseStoredResult = true;
        }
        // What an earlier solve left behind.
        problem.ProgressUnitsDone = 40;
        problem.ProgressUnitScale = 20;
        problem.ProgressUnits.insert({3, 4});
        TRunOutcome outcome;
        RunProblemSolve(problem, request, outcome);
        EXPECT_EQ(problem.NodeCounter.load(), 0u) << (int)path << ": no search";
        EXPECT_EQ(problem.ProgressUnitsDone.load(), 0u) << (int)path;
        EXPECT_EQ(problem.ProgressUnitScale.load(), 1u) << (int)path;
        EXPECT_TRUE(problem.ProgressUnits.empty()) << (int)path;
    }
}

TEST_F(RunProblemSolveTest, TheStoredResultIsShownWithoutSearching)
{
    TProblemContext& problem = Problem(RooksFen, 1, true);
    StoreMateInOneKey(problem);
    TRunRequest request;
    request.bUseStoredResult = true;
    TRunOutcome outcome;
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "c1c8");
    EXPECT_TRUE(outcome.bFromStoredResult);
    EXPECT_EQ(problem.NodeCounter.load(), 0u);
    request.bUseStoredResult = false;
    EXPECT_EQ(Keys(RunProblemSolve(problem, request, outcome)), "a1a8 c1c8");
    EXPECT_FALSE(outcome.bFromStoredResult);
}

TEST_F(RunProblemSolveTest, TheWatcherStopsOnlyARunThatOutlivesItsBudget)
{
    TProblemContext& problem = Problem(RooksFen, 1);
    std::atomic<bool> bHit{true};
    {
        TSolvingTimeWatcher watcher(problem, bHit, 60000, 20);
        EXPECT_FALSE(bHit) << "a new watcher clears the flag";
    }
    EXPECT_FALSE(bHit);
    EXPECT_FALSE(problem.SolveState.IsStopped()) << "a run that ends in time is not stopped";
    {
        TSolvingTimeWatcher watcher(problem, bHit, 50, 20);
        WaitUntil([&] { return bHit.load(); });
    }
    EXPECT_TRUE(bHit);
    EXPECT_TRUE(problem.SolveState.IsStopped());
    EXPECT_EQ(problem.SolveState.GetTarget(), SS_ALL_THREADS);
    EXPECT_EQ(problem.SolveState.StopRequested.load(), 0) << "not the user's stop";
}

TEST_F(RunProblemSolveTest, ABudgetOfOneSecondStopsALongRunAtOnce)
{
    TProblemContext& problem = Problem(LongFen, 8);
    EngineSettings.SolvingTimeBudgetSeconds = 1;
    // The node count when the watcher's stop is seen: the search must end within a few polls of it, far fewer
    // nodes than it searches in a second (counted, not timed, so that a slow machine cannot fail it). Without
    // the stop the run would go on for hours.
    std::atomic<u64> nodesAtStop{0};
    std::atomic<bool> bRunEnded{false};
    std::thread observer([&] {
        WaitUntil([&] { return problem.SolveState.IsStopped() || bRunEnded.load(); });
        nodesAtStop = problem.NodeCounter.load();
    });
    TRunRequest request;
    TRunOutcome outcome;
    EXPECT_TRUE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    bRunEnded = true;
    observer.join();
    EXPECT_TRUE(outcome.bTimeBudgetHit);
    // Signed: a probe stopped in its course takes its own nodes back off the shared counter, which may then
    // end below the count seen at the stop.
    EXPECT_LE((i64)(problem.NodeCounter.load() - nodesAtStop.load()), 100'000) << "the stop reaches the search at once";
    // Without a budget the same kind of run is never stopped by the watcher.
    EngineSettings.SolvingTimeBudgetSeconds = 0xFFFFFFFFu;
    TProblemContext& quick = Problem(RooksFen, 1);
    RunProblemSolve(quick, request, outcome);
    EXPECT_FALSE(outcome.bTimeBudgetHit);
    EXPECT_FALSE(quick.SolveState.IsStopped());
}

// The answers of a run that declines the engine's thread count, and when the last one was given.
std::atomic<int> ThreadQuestions{0};
std::atomic<bool> bThreadsDeclined{false};
std::chrono::steady_clock::time_point ThreadsDeclinedAt;

TEST_F(RunProblemSolveTest, AfterADeclinedThreadCountTheTimeStartsWithTheRealSolve)
{
    // Two white queens beside eight pawns: the run first asks whether to go on, and the user takes a while to
    // answer. A mate in eight on two threads: the engine's first call returns at once with a request for
    // another thread count, which the user declines; the solve then starts afresh and is stopped once it has
    // searched. Its time is what passed after the answer; neither the question before nor the abandoned call
    // count.
    TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    problem.Threads = 2;
    // Ends the run should the engine not ask (the test then fails on the count of questions).
    EngineSettings.SolvingTimeBudgetSeconds = 60;
    ThreadQuestions = 0;
    bThreadsDeclined = false;
    TRunRequest request;
    request.AskToContinue = [](const std::wstring&) {
        SleepMilliseconds(300);
        return true;
    };
    request.AskThreads = [](TProblemContext&, int) {
        ++ThreadQuestions;
        ThreadsDeclinedAt = std::chrono::steady_clock::now();
        bThreadsDeclined = true;
        return false;
    };
    std::atomic<bool> bRunEnded{false};
    std::thread stopper([&] {
        WaitUntil([&] { return bThreadsDeclined.load() || bRunEnded.load(); });
        const u64 atAnswer = problem.NodeCounter.load();
        WaitUntil([&] { return problem.NodeCounter.load() > atAnswer || bRunEnded.load(); });
        problem.SolveState.StopAllThreads();
    });
    TRunOutcome outcome;
    RunProblemSolve(problem, request, outcome);
    const auto end = std::chrono::steady_clock::now();
    bRunEnded = true;
    stopper.join();
    ASSERT_EQ(ThreadQuestions.load(), 1);
    const u64 sinceAnswer = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(end - ThreadsDeclinedAt).count();
    EXPECT_LE(outcome.ElapsedMs, sinceAnswer) << "time before the answer was counted";
}

// The request to ask for the heuristics first holds for the call after a thread-count question too: the engine
// used it up before it asked.
std::atomic<int> AskFirstAtQuestion{-1};

TEST_F(RunProblemSolveTest, TheRequestToAskForTheHeuristicsFirstOutlivesAThreadQuestion)
{
    const TGlobalGuard<std::atomic<bool>> once(EngineSettings.PromptHeuristicsOnce, true);
    TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    problem.Threads = 2;
    EngineSettings.SolvingTimeBudgetSeconds = 60;
    AskFirstAtQuestion = -1;
    TRunRequest request;
    request.AskToContinue = [](const std::wstring&) { return true; };
    request.AskThreads = [](TProblemContext& asked, int) {
        AskFirstAtQuestion = EngineSettings.PromptHeuristicsOnce.load() ? 1 : 0;
        asked.SolveState.StopAllThreads();
        return false;
    };
    TRunOutcome outcome;
    RunProblemSolve(problem, request, outcome);
    EXPECT_EQ(AskFirstAtQuestion.load(), 1);
}

std::atomic<u64> NodesAtThreadQuestion{0};

// A batch takes the engine's thread count without asking; a file's THREADS value keeps the engine from asking.
TEST_F(RunProblemSolveTest, ABatchTakesTheEnginesThreadCountWithoutAQuestion)
{
    struct TCase {
        bool bBatch;
        u8 fileThreads;
        int questions;
        bool bMoreThreads;
    } cases[] = {{true, 255, 0, true}, {true, 2, 0, false}, {false, 2, 0, false}, {false, 255, 1, true}};
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
        problem.Threads = 2;
        problem.FileThreads = c.fileThreads;
        EngineSettings.SolvingTimeBudgetSeconds = 60;
        ThreadQuestions = 0;
        TRunRequest request;
        request.bBatchMode = c.bBatch;
        request.AskToContinue = [](const std::wstring&) { return true; };
        request.AskThreads = [](TProblemContext& asked, int) {
            ++ThreadQuestions;
            NodesAtThreadQuestion = asked.NodeCounter.load();
            return true;
        };
        // Stopped once the engine has searched well past the point where it proposes a count (it does so before
        // its first pass).
        std::atomic<bool> bRunEnded{false};
        std::thread stopper([&] {
            WaitUntil([&] { return problem.NodeCounter.load() > 200'000 || bRunEnded.load(); });
            problem.SolveState.StopAllThreads();
        });
        TRunOutcome outcome;
        testing::internal::CaptureStdout();
        RunProblemSolve(problem, request, outcome);
        testing::internal::GetCapturedStdout();
        bRunEnded = true;
        stopper.join();
        EXPECT_EQ(ThreadQuestions.load(), c.questions) << "batch " << c.bBatch << ", THREADS " << (int)c.fileThreads;
        EXPECT_EQ(problem.Threads > 2, c.bMoreThreads) << "batch " << c.bBatch << ", THREADS " << (int)c.fileThreads;
        if (c.questions) EXPECT_LT(NodesAtThreadQuestion.load(), 200'000u) << "the proposal came late";
    }
}

// A stop while the thread-count question is open (the window answers it with No) ends that solve; the next
// solve of the same problem may ask again: the question is limited to one per solve, not one per problem.
TEST_F(RunProblemSolveTest, EverySolveMayAskForAnotherThreadCount)
{
    TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    EngineSettings.SolvingTimeBudgetSeconds = 60;
    ThreadQuestions = 0;
    TRunRequest request;
    request.AskToContinue = [](const std::wstring&) { return true; };
    request.AskThreads = [](TProblemContext& asked, int) {
        ++ThreadQuestions;
        asked.SolveState.StopAllThreads();
        return false;
    };
    for (int run = 1; run <= 2; ++run) {
        problem.Threads = 2;
        problem.SolveState.BeginSolve();
        TRunOutcome outcome;
        RunProblemSolve(problem, request, outcome);
        EXPECT_TRUE(problem.SolveState.IsStopped()) << "run " << run;
        EXPECT_EQ(ThreadQuestions.load(), run) << "run " << run << " asks its own question";
    }
}

// The watcher's stop for every thread waits for a writer that holds the spin byte between its state and its
// target (a pause of one thread here). Written between the two, the stop would be left with that thread's
// target: a stop of one thread, the others searching on past the budget.
TEST_F(RunProblemSolveTest, TheWatchersStopComesAfterAnotherWritersStateAndTarget)
{
    TProblemContext& problem = Problem(RooksFen, 1);
    TSolveState& state = problem.SolveState;
    std::atomic<bool> bHit{false};
    state.LockSpin();
    state.State.store(SS_PAUSE);
    {
        TSolvingTimeWatcher watcher(problem, bHit, 20, 10);
        WaitUntil([&] { return bHit.load(); });
        EXPECT_EQ(state.GetState(), SS_PAUSE) << "the stop was written while another writer held the spin byte";
        state.Target.store(5);
        state.UnlockSpin();
    }
    EXPECT_EQ(state.GetState(), SS_STOP);
    EXPECT_EQ(state.GetTarget(), SS_ALL_THREADS);
}

TProblemContext* AskedProblem = nullptr;
std::atomic<bool> bStopSeenInQuestion{false};

// Only a stop of every thread ends the engine part of a run: with one worker told to stop, the engine's
// proposal of another thread count is still put to the user.
TEST_F(RunProblemSolveTest, AStopOfOneThreadStillLetsTheEngineAskForThreads)
{
    TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    problem.Threads = 2;
    EngineSettings.SolvingTimeBudgetSeconds = 60;
    ThreadQuestions = 0;
    AskedProblem = &problem;
    TRunRequest request;
    // The question about queens and pawns comes before the engine: one worker is told to stop meanwhile.
    request.AskToContinue = [](const std::wstring&) { return AskedProblem->SolveState.Raise(SS_STOP, 7); };
    request.AskThreads = [](TProblemContext& asked, int) {
        ++ThreadQuestions;
        asked.SolveState.StopAllThreads();
        return false;
    };
    TRunOutcome outcome;
    RunProblemSolve(problem, request, outcome);
    EXPECT_EQ(ThreadQuestions.load(), 1);
}

// A watcher runs while the thread-count question is open: a budget that runs out then stops the run, and the
// run says the budget stopped it.
TEST_F(RunProblemSolveTest, TheBudgetRunsOnWhileTheThreadQuestionIsOpen)
{
    TProblemContext& problem = Problem("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    problem.Threads = 2;
    EngineSettings.SolvingTimeBudgetSeconds = 2;
    ThreadQuestions = 0;
    bStopSeenInQuestion = false;
    TRunRequest request;
    request.AskToContinue = [](const std::wstring&) { return true; };
    request.AskThreads = [](TProblemContext& asked, int) {
        ++ThreadQuestions;
        // The user leaves the question open until the budget's stop has come.
        WaitUntil([&asked] { return asked.SolveState.IsStopped(); });
        bStopSeenInQuestion = asked.SolveState.GetTarget() == SS_ALL_THREADS;
        return true;
    };
    TRunOutcome outcome;
    RunProblemSolve(problem, request, outcome);
    ASSERT_EQ(ThreadQuestions.load(), 1) << "the engine asked for no other thread count before the budget ran out";
    EXPECT_TRUE(bStopSeenInQuestion.load());
    EXPECT_TRUE(outcome.bTimeBudgetHit);
    EXPECT_EQ(problem.SolveState.StopRequested.load(), 0) << "not the user's stop";
}

// The run clears the batch's mark of a mirrored board; the mirrored-run flag, by which the engine mirrors the
// header's squares, stays for the batch to clear.
TEST_F(RunProblemSolveTest, TheRunClearsTheMirroredFlagAndKeepsTheMirroredRunFlag)
{
    TProblemContext& problem = Problem(RooksFen, 1);
    problem.Mirrored = 1;
    problem.MirroredCheck = 1;
    TRunRequest request;
    request.bBatchMode = true;
    TRunOutcome outcome;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(problem.Mirrored, 0);
    EXPECT_EQ(problem.MirroredCheck, 1);
}

// The tablebase requirement of a regression run: met by an answer in the cache, not by a failed or a missing
// one; a run the tablebase takes no part in (not asked, or more than seven men) needs none.
TEST_F(RunProblemSolveTest, TheTablebaseRequirementIsAnAnswerInTheCache)
{
    const TGlobalGuard<std::atomic<int16_t>> levels(EngineSettings.LichessLevels, 1);
    ClearTablebaseCache();
    const char* fen = "4k3/8/8/8/8/3K4/3R4/7R w - - 0 1";
    TProblemContext& problem = Problem(fen, 8);
    EXPECT_FALSE(IsTablebaseAnswerAtHand(problem)) << "nothing in the cache";
    const std::string key = MakeTablebaseKey(*problem.StartBoard);
    // A failed look-up leaves its position pending (move count -1).
    ASSERT_TRUE(GetTablebaseCache().ClaimForRequest(key));
    EXPECT_FALSE(IsTablebaseAnswerAtHand(problem)) << "a failed look-up";
    TLiChessResult answer;
    answer.Result = 1;
    answer.Dtm = 3;
    answer.MoveCount = 0;
    GetTablebaseCache().StoreAnswer(key, answer);
    EXPECT_TRUE(IsTablebaseAnswerAtHand(problem));
    ClearTablebaseCache();
    EXPECT_TRUE(IsTablebaseAnswerAtHand(Problem(LongFen, 8))) << "more than seven men";
    {
        const TGlobalGuard<std::atomic<int16_t>> off(EngineSettings.LichessLevels, 0);
        TProblemContext& notAsked = Problem(fen, 8);
        EXPECT_TRUE(IsTablebaseAnswerAtHand(notAsked)) << "the tablebase is not asked";
        notAsked.FileLichessLevels = 2;
        EXPECT_FALSE(IsTablebaseAnswerAtHand(notAsked)) << "the problem asks it";
    }
}

// Each run of a batch ends with an empty tablebase cache, whether it searched or showed a stored result; a
// run for the window keeps the answers it has for the problem on the board.
TEST_F(RunProblemSolveTest, ABatchRunEmptiesTheTablebaseCache)
{
    struct TCase {
        bool bBatch;
        bool bStored;
        size_t left;
    } cases[] = {{false, false, 1}, {false, true, 1}, {true, false, 0}, {true, true, 0}};
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem(RooksFen, 1, true);
        if (c.bStored) {
            StoreMateInOneKey(problem);
        }
        ClearTablebaseCache();
        TLiChessResult answer;
        answer.Result = 1;
        answer.Dtm = 1;
        answer.MoveCount = 0;
        GetTablebaseCache().StoreAnswer(MakeTablebaseKey(*problem.StartBoard), answer);
        TRunRequest request;
        request.bBatchMode = c.bBatch;
        request.bUseStoredResult = c.bStored;
        TRunOutcome outcome;
        EXPECT_FALSE(RunProblemSolve(problem, request, outcome).KeyMoves.empty());
        EXPECT_EQ(outcome.bFromStoredResult, c.bStored);
        EXPECT_EQ(GetTablebaseCache().GetSize(), c.left) << "batch " << c.bBatch << ", stored " << c.bStored;
    }
    ClearTablebaseCache();
}

TEST_F(RunProblemSolveTest, OnlyLongRunsOfFewMenAskTheTablebase)
{
    EXPECT_FALSE(StartPositionLookupApplies(Problem("4k3/8/8/8/8/3K4/3R4/8 w - - 0 1", 7)));
    EXPECT_TRUE(StartPositionLookupApplies(Problem("4k3/8/8/8/8/3K4/3R4/8 w - - 0 1", 8)));
    EXPECT_FALSE(StartPositionLookupApplies(Problem(LongFen, 8)));
}

// The start board's own global-register flag is decided before the tablebase is asked; a position the
// register covers is not looked up. With NOGLOBREG the register is not asked at all. The decision is solve
// time: a slow one (a sub-register loaded from its file) adds nothing to the time the look-up reports.
int CoverageAsked = 0;
void CoverEveryPosition(TChessboard& board)
{
    ++CoverageAsked;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
}

TEST_F(RunProblemSolveTest, TheStartBoardsGlobalRegisterFlagIsDecidedBeforeTheTablebaseLookUp)
{
    struct TCase {
        bool bNoGlobReg;
        bool bCovered;
    } cases[] = {{false, true}, {true, false}};
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem("4k3/8/8/8/8/3K4/3R4/8 w - - 0 1", 8);
        if (c.bNoGlobReg) problem.OptionFlags |= PO_NOGLOBREG;
        problem.StartBoard->NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        CoverageAsked = 0;
        const TGlobalRegisterCoverageHook before = GlobalRegisterCoverageHook.exchange(&CoverEveryPosition);
        // No request leaves for the tablebase: its gate is closed.
        problem.FileLichessLevels = -1;
        const auto levels = EngineSettings.LichessLevels.load();
        EngineSettings.LichessLevels = -1;
        const uint64_t waited = LookUpStartPositionInTablebase(problem, 0);
        EngineSettings.LichessLevels = levels;
        GlobalRegisterCoverageHook = before;
        EXPECT_EQ((problem.StartBoard->NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0, c.bCovered) << "NOGLOBREG " << c.bNoGlobReg;
        EXPECT_EQ(CoverageAsked, c.bNoGlobReg ? 0 : 1);
        if (c.bCovered) EXPECT_EQ(waited, 0u) << "the coverage decision is no look-up time";
        EXPECT_LT(waited, 1000u);
    }
    ClearTablebaseCache();
}

}  // namespace

// A run on several threads without the window writes the drivers' console line once a second; the window's run
// waits without one (the window shows its progress). Both are stopped by the budget.
TEST_F(RunProblemSolveTest, OnlyARunWithoutTheWindowWritesTheConsoleLineOfTheThreads)
{
    const struct TCase {
        bool bForWindow;
        bool bLine;
    } cases[] = {{false, true}, {true, false}};
    for (const TCase& c : cases) {
        TProblemContext& problem = Problem(LongFen, 8);
        problem.FileThreads = 2;
        problem.Threads = 2;
        problem.Id = 7;
        EngineSettings.SolvingTimeBudgetSeconds = 3;
        TRunRequest request;
        request.bForWindow = c.bForWindow;
        TRunOutcome outcome;
        testing::internal::CaptureStderr();
        const TSolveResult result = RunProblemSolve(problem, request, outcome);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(result.KeyMoves.empty());
        ASSERT_TRUE(outcome.bTimeBudgetHit) << "window " << c.bForWindow;
        EXPECT_EQ(written.find("7... 1 sec(s)...") != std::string::npos, c.bLine) << "window " << c.bForWindow << ": " << written;
    }
}
