// Heuristics that the choice picks only on rare material (none of the corpus problems has it): on positions
// composed for each, a default solve's own choice starts its first pass with the heuristic, and the solve
// stays exact on one thread: all solutions give exactly the keys of the exact search, and where that takes
// too long the first solution is one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "problems/SolvePhase.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestFolder.h"

namespace {

struct TRareCase {
    TMateCase Case;  // keys from a solve without heuristics
    bool bAllSolutions;
    u32 Bit;
    const char* Why;
};

// The heuristics of the first pass over the first moves, taken as it starts.
struct TFirstPass {
    bool Seen = false;
    u32 Heur = 0;
};
TFirstPass FirstPass;

void TakeFirstPassHeuristics(TProblemContext& problem, TSolvePhase phase)
{
    const bool pass = phase == TSolvePhase::HeuristicPass || phase == TSolvePhase::ForcedMate || phase == TSolvePhase::ExactPass;
    if (!pass || FirstPass.Seen || !problem.StartBoard) return;
    FirstPass.Seen = true;
    FirstPass.Heur = problem.StartBoard->Heur;
}

constexpr TRareCase kRareCases[] = {
    // Two bishops against the king in the corner behind its own pawn: the bishop on the long diagonal stays.
    {{"7k/3B2p1/4K3/8/8/8/1B6/8 w - - 0 1", 6, "e6f7"}, true, SH_DONTLEAVEMAINDIAGONAL, "bishops against a cornered king"},
    // Bishops of one colour against pawns on the h-file: the king is driven to the corner of that colour.
    {{"8/8/8/7p/7p/7p/4BK1p/1B5k w - - 0 1", 4, "b1e4 e2f3 e2g4"}, true, SH_KEEPKINGNEARCORNER,
     "one-colour bishops against edge pawns"},
    // A lone rook against blocked pawns, the first rank free: the rook sweeps along it (from eight moves on;
    // all solutions take some twenty seconds here, so the first one is checked).
    {{"5k2/5p2/5P2/6p1/4p1P1/4P3/3K4/1R6 w - - 0 1", 8, "b1a1 b1b2 b1b3 b1b4 b1b5 b1b6 b1b7 b1b8 b1c1 b1d1 d2c2 d2c3 d2e2"}, false,
     SH_SWEEPINGWHITEROOK, "a rook against blocked pawns"},
    // A lone queen against a free king, the black officers walled in by their own men and the white king held
    // behind a black pawn: the single-queen mate (the black king on the edge, and off it).
    {{"rb2k3/p1p5/P1K5/8/5Q2/8/8/8 w - - 0 1", 5, "f4f5"}, true, SH_SINGLEQUEENMATE, "a lone queen against a king on the edge"},
    {{"rb6/p1p5/P1K5/5Q2/1k6/8/8/8 w - - 0 1", 5, "f5c2 f5d3"}, true, SH_SINGLEQUEENMATE,
     "a lone queen against a king off the edge"},
    // Black's bishop swinging between g8 and h7 while the white king walks in to the black king (eight
    // moves, the least length at which the choice looks for the pendulum).
    {{"2k3b1/5p2/1P1P1P2/2K4P/8/8/8/8 w - - 0 1", 8, "c5c6"}, true, SH_SEASNAKE, "a bishop pendulum, the king walking in"},
    // A rook swinging between g8 and h8 behind a wall of pawns, the white king beside the wall: a mate in nine
    // (all solutions take some twelve seconds here, so the first one is checked).
    {{"k4br1/Pp2p1pp/1P2K1PP/3pPPP1/8/3P4/8/8 w - - 0 1", 9, "e6f7"}, false, SH_SEASNAKE, "a rook pendulum"},
};

TEST(RareHeuristicChoice, DefaultSolvePicksTheHeuristicAndKeepsEveryKey)
{
    for (const TRareCase& rare : kRareCases) {
        SCOPED_TRACE(std::string(rare.Why) + ": " + rare.Case.Fen);
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(rare.Case.Fen, rare.Case.N, error)) << error;
        TProblemContext& p = problem.Problem();
        FirstPass = TFirstPass{};
        p.PhaseHook = &TakeFirstPassHeuristics;
        p.SafeMode = 0;
        TSolveRunOptions options;
        options.bAllSolutions = rare.bAllSolutions;
        const TSolveRunReport report = SolveProblemForBench(p, options);
        p.PhaseHook = nullptr;
        const std::vector<std::string> keys = SortedKeys(report.KeyMoves);
        ASSERT_TRUE(FirstPass.Seen) << report.Result;
        EXPECT_TRUE(FirstPass.Heur & rare.Bit) << GetSpecialHeuristicName(rare.Bit) << " not chosen: heuristics " << std::hex
                                                << FirstPass.Heur;
        std::vector<std::string> expected = SplitWords(rare.Case.Keys);
        std::sort(expected.begin(), expected.end());
        if (rare.bAllSolutions) {
            EXPECT_EQ(keys, expected) << report.Result;
        } else {
            ASSERT_EQ(keys.size(), 1u) << report.Result;
            EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), keys[0])) << "false key " << keys[0];
        }
    }
}

} // namespace

namespace {

// The nodes counted before the first pass starts; the solve is stopped there.
struct TChoiceCost {
    bool Seen = false;
    u32 Heur = 0;
    u64 Nodes = 0;
};
TChoiceCost ChoiceCost;

void StopAtFirstPass(TProblemContext& problem, TSolvePhase phase)
{
    const bool pass = phase == TSolvePhase::HeuristicPass || phase == TSolvePhase::ForcedMate || phase == TSolvePhase::ExactPass;
    if (!pass || ChoiceCost.Seen || !problem.StartBoard) return;
    ChoiceCost.Seen = true;
    ChoiceCost.Heur = problem.StartBoard->Heur;
    ChoiceCost.Nodes = problem.NodeCounter.load();
    problem.SolveState.RequestStop();
}

// A crowded mate in thirteen with a hemmed-in black rook: the choice's test for a quick mate with the
// surrounded king searched on through its five moves (about a million nodes in thirty seconds, far beyond a
// ten-second limit) before any pass. It gives up early now, finds no quick mate, and the passes start with
// FindForcedMate (about a quarter of a million nodes before the first pass).
TEST(RareHeuristicChoice, QuickMateTestOfACrowdedLongMateEndsBeforeThePasses)
{
    TFenProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("K1k3n1/2N1b2p/3pN1nr/P3p1R1/B7/2p5/pP4r1/8 w - - 0 1", 13, error)) << error;
    TProblemContext& p = problem.Problem();
    p.SafeMode = 0;
    ChoiceCost = TChoiceCost{};
    p.PhaseHook = &StopAtFirstPass;
    const TSolveRunReport report = SolveProblemForBench(p, TSolveRunOptions{});
    p.PhaseHook = nullptr;
    ASSERT_TRUE(ChoiceCost.Seen) << report.Result;
    EXPECT_TRUE(ChoiceCost.Heur & SH_FINDFORCEDMATE) << std::hex << ChoiceCost.Heur;
    EXPECT_LT(ChoiceCost.Nodes, 500000u);
    EXPECT_NE(report.Result, "mate");  // stopped at the first pass: no verdict
}

} // namespace

namespace {

// The FindForcedMate levels of the passes of a default solve, in their order; the solve is stopped at the
// first pass after them that runs without FindForcedMate.
struct TLevelBook {
    std::vector<unsigned> Levels;
    bool StopAfterThem = true;
    bool StoppedAfterThem = false;
};
TLevelBook LevelBook;

void BookFindForcedMateLevels(TProblemContext& problem, TSolvePhase phase)
{
    const bool pass = phase == TSolvePhase::HeuristicPass || phase == TSolvePhase::ForcedMate || phase == TSolvePhase::ExactPass;
    if (!pass || !problem.StartBoard || LevelBook.StoppedAfterThem) return;
    const TChessboard& root = *problem.StartBoard;
    if (root.Heur & SH_FINDFORCEDMATE) {
        const unsigned level = root.PlyStack->SearchState.Data.FFMThreatLevel;
        if (LevelBook.Levels.empty() || LevelBook.Levels.back() != level) LevelBook.Levels.push_back(level);
        return;
    }
    if (LevelBook.Levels.empty() || !LevelBook.StopAfterThem) return;
    LevelBook.StoppedAfterThem = true;
    problem.SolveState.RequestStop();
}

struct TLevelCase {
    const char* Fen;
    int N;
    std::vector<unsigned> Levels;  // the levels the passes run at, in this order
    const char* Why;
    const char* Verdict = nullptr;  // the exact search's, all solutions; none: stopped after the levels
    const char* Keys = "";          // the exact search's keys, all solutions
};

// Positions whose FindForcedMate passes find nothing at the first level, so that the relaxation raises the
// level pass by pass within the range the position's request allows (each of those passes is over within a
// fraction of a second). Of the long mate the passes after them are not waited for; the short problems are
// solved for all solutions and keep the exact search's verdict and keys.
TEST(RareHeuristicChoice, RelaxationRaisesTheFindForcedMateLevel)
{
    const TLevelCase cases[] = {
        // Two knights and a bishop against a rook and a bishop guarding their king in the middle: levels 2 to 6.
        {"2B4N/1p1rp3/1Pb1k2p/4P3/3PpK2/4N2p/7P/8 w - - 0 1", 11, {2, 3, 4, 5, 6}, "minor figures against a central king"},
        // A rook and a bishop, no pawns, against far more black material with the king on the edge: the range
        // five of that material, levels 2 to 7; no mate in six (as the exact search finds).
        {"qbn4k/b5pp/n7/8/BR6/8/1K6/8 w - - 0 1", 6, {2, 3, 4, 5, 6, 7}, "a rook and a bishop against a crowd", "nomate"},
        // The same material with a mate: the rook takes the knight on the back rank (the exact search's only
        // key); the passes at levels 2 to 7 all run before the last pass.
        {"qbn4k/b5pp/4n3/8/7K/2R5/8/5B2 w - - 0 1", 6, {2, 3, 4, 5, 6, 7}, "a rook and a bishop mating a crowd", "mate",
         "c3c8"},
        // A queen and a bishop without a safe check against a king walled in by its queen and four officers on
        // the edge, two black pawns about to promote, a white pawn on the sixth rank and a black check that no
        // white figure can take: the request starts three levels above "#2+" with two raises, levels 7 to 9;
        // no mate in six (as the exact search finds).
        {"3qkb2/3nbn1p/7P/8/7Q/2K5/6pp/1B6 w - - 0 1", 6, {7, 8, 9}, "a queen against a walled king on the edge", "nomate"},
        // The same wall with a mate: the pawn takes on f7 (the exact search's only key). The trial of the edge
        // heuristic fails (its deepening proves no mate at its first depth), so no custom relaxation runs the
        // levels a second time: levels 7 to 9, once.
        {"3qkb2/1B1nbn2/2pQPP2/5K2/8/8/2p2p2/8 w - - 0 1", 6, {7, 8, 9}, "a queen and pawns mating a walled king",
         "mate", "e6f7"},
        // The wall again with the white king, the queen and two rooks within two fields of the black king: the
        // same request starts one level higher, at 8, with one raise to 9. The rook takes the queen (the exact
        // search's only key).
        {"2Rqkb2/2Rnbn2/2KP2Q1/8/8/8/3p2p1/8 w - - 0 1", 6, {8, 9}, "a queen and two rooks beside a walled king", "mate",
         "c8d8"},
    };
    // The relaxation's program-log lines go to the working folder.
    const TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TLevelCase& c : cases) {
        SCOPED_TRACE(std::string(c.Why) + ": " + c.Fen);
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
        TProblemContext& p = problem.Problem();
        p.SafeMode = 0;
        LevelBook = TLevelBook{};
        LevelBook.StopAfterThem = c.Verdict == nullptr;
        p.PhaseHook = &BookFindForcedMateLevels;
        TSolveRunOptions options;
        options.bAllSolutions = c.Verdict != nullptr;
        const TSolveRunReport report = SolveProblemForBench(p, options);
        p.PhaseHook = nullptr;
        EXPECT_EQ(LevelBook.Levels, c.Levels) << report.Result;
        if (c.Verdict) {
            EXPECT_EQ(report.Result, c.Verdict);
        } else {
            EXPECT_TRUE(LevelBook.StoppedAfterThem) << report.Result;
            EXPECT_NE(report.Result, "mate");  // stopped before a pass could prove it
        }
        std::vector<std::string> expected = SplitWords(c.Keys);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedKeys(report.KeyMoves), expected);
    }
}

} // namespace

namespace {

// The heuristics the choice hands to the searches, taken when the first of them starts (the single-queen
// level search, or else the first pass); the solve is stopped there.
struct TChoicePick {
    bool Seen = false;
    u32 Heur = 0;
};
TChoicePick ChoicePick;

void StopAtFirstSearchAfterTheChoice(TProblemContext& problem, TSolvePhase phase)
{
    const bool search = phase == TSolvePhase::SingleQueen || phase == TSolvePhase::HeuristicPass ||
                        phase == TSolvePhase::ForcedMate || phase == TSolvePhase::ExactPass;
    if (!search || ChoicePick.Seen || !problem.StartBoard) return;
    ChoicePick.Seen = true;
    ChoicePick.Heur = problem.StartBoard->Heur;
    problem.SolveState.RequestStop();
}

// Heuristics on positions whose default solve at these lengths takes far longer than a test may (the
// single-queen mate and the bishop pendulum are also solved in full on shorter problems above): the choice
// of a default solve picks them, and the solve stopped as the searches start gives no verdict.
TEST(RareHeuristicChoice, ChoicePicksTheHeuristicOnItsPattern)
{
    const struct {
        const char* Fen;
        int N;
        u32 Bit;
        const char* Why;
    } cases[] = {
        // The black officers walled in by their own men, the black king alone against the queen.
        {"rb6/p1p5/P1K5/8/8/7k/8/Q7 w - - 0 1", 8, SH_SINGLEQUEENMATE, "a lone queen against a free king"},
        // Black's only free unit a bishop swinging between two fields while the white king walks.
        {"k5b1/Pp3p2/1P3P2/3p3P/8/3P4/8/4K3 w - - 0 1", 10, SH_SEASNAKE, "a bishop pendulum"},
        {"2k3b1/5p2/1P1P1P2/7P/8/8/8/4K3 w - - 0 1", 10, SH_SEASNAKE, "a bishop pendulum before a walled king"},
        {"k4br1/Pp2p1pp/1P4PP/3pPPP1/8/3P4/8/4K3 w - - 0 1", 10, SH_SEASNAKE, "a rook pendulum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Why) + ": " + c.Fen);
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
        TProblemContext& p = problem.Problem();
        p.SafeMode = 0;
        ChoicePick = TChoicePick{};
        p.PhaseHook = &StopAtFirstSearchAfterTheChoice;
        const TSolveRunReport report = SolveProblemForBench(p, TSolveRunOptions{});
        p.PhaseHook = nullptr;
        ASSERT_TRUE(ChoicePick.Seen) << report.Result;
        EXPECT_TRUE(ChoicePick.Heur & c.Bit) << GetSpecialHeuristicName(c.Bit) << " not chosen: heuristics " << std::hex
                                              << ChoicePick.Heur;
        EXPECT_NE(report.Result, "mate");
        EXPECT_NE(report.Result, "nomate");
    }
}

} // namespace
