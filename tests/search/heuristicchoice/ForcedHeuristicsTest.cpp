// Special heuristics forced for the passes before the last: whatever they prune, the last pass runs without
// them and finds every key, and what the heuristic passes stored as exact facts holds.
#include "tests/search/heuristicchoice/ForcedHeuristicsSupport.h"
#include "tests/search/QuickKeySets.h"

#include "bench/SolveCommands.h"

namespace {

// The corpus mates the heuristics reach (from three moves on, where the choice runs) and a few quick mates
// in five of the key-set fixture.
std::vector<TMateCase> ShortCases()
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCorpusMates)
        if (c.N >= 3) cases.push_back(c);
    for (const TMateCase& c : kQuickKeySets) {
        const std::string fen = c.Fen;
        if (fen == "3b3k/7P/6K1/6P1/8/8/1N6/8 w - - 0 1" || fen == "8/8/3p2p1/3Pk1Pp/1BK4P/4pPP1/4P3/8 w - - 0 1" ||
            fen == "8/8/n7/8/7p/2p1QKpN/2rpn1P1/2qb1kbR w - - 0 1" || fen == "8/4p3/p3K2p/Pp2R1pP/pP1k2P1/4p3/P3P3/1N6 w - - 0 1")
            cases.push_back(c);
    }
    return cases;
}

class ForcedHeuristic : public ::testing::TestWithParam<u32> {};

TEST_P(ForcedHeuristic, LastPassFindsEveryKey)
{
    const std::vector<TMateCase> cases = ShortCases();
    ExpectExactKeysWithForcedHeuristic(GetParam(), cases.data(), cases.size());
}

INSTANTIATE_TEST_SUITE_P(EachAlone, ForcedHeuristic, ::testing::ValuesIn(NamedHeuristicBits()),
                         [](const ::testing::TestParamInfo<u32>& info) { return HeuristicTestName(info.param); });

// The forms of the edge and surrounded-king heuristics that the choice picks (strict, normal, with the
// exception mode), each forced alone.
class ForcedHeuristicForm : public ::testing::TestWithParam<TForcedForm> {};

TEST_P(ForcedHeuristicForm, LastPassFindsEveryKey)
{
    const std::vector<TMateCase> cases = ShortCases();
    ExpectExactKeysWithForcedHeuristic(GetParam().Bit, cases.data(), cases.size(), GetParam().Forms);
}

INSTANTIATE_TEST_SUITE_P(EachForm, ForcedHeuristicForm, ::testing::ValuesIn(kForcedForms),
                         [](const ::testing::TestParamInfo<TForcedForm>& info) { return ForcedFormTestName(info.param); });

// SH_ZUGZWANG passes over every first move outside the problem's first-move map: the heuristic pass decides
// nothing, and only a last pass without the heuristic finds the keys (a last pass that kept it found none).
TEST(ForcedHeuristics, ZugzwangAloneLeavesEveryMoveToTheLastPass)
{
    const TMateCase c{"k1N5/4p3/1R6/4P3/1P6/8/8/3K4 w - - 0 1", 5, "b4b5"};
    EXPECT_EQ(SolveWithForcedHeuristics(c, SH_ZUGZWANG, true).Keys, ExpectedKeys(c));
}

// The facts the heuristic passes wrote into the register's own table (the exact one; the register is used
// from mates in six on) are re-checked by the exact search: with every heuristic forced at once, and with
// those that change the search most each alone. The slow sweep audits each heuristic alone.
TEST(ForcedHeuristics, RegisterFactsOfHeuristicPassesHold)
{
    const std::vector<u32> settings = {AllNamedHeuristics(), SH_FINDFORCEDMATE, SH_SKIPWORSTWHITEMOVES, SH_SEASNAKE,
                                       SH_KEEPKINGONTHEEDGE, SH_DONTLETFIGUREUNBLOCK};
    size_t checked = 0;
    for (const u32 heuristics : settings)
        for (const TMateCase& c : kAuditCases) checked += ExpectRegisterFactsHold(c, heuristics);
    EXPECT_GT(checked, 1000u);
}

// A problem's required heuristics join the forced set; without a forced set the choice decides, and when it
// lacks a required heuristic (one it never picks) the driver says so.
TEST(ForcedHeuristics, RequiredHeuristicsJoinTheForcedSet)
{
    const struct { u32 Forced, Required; } kCases[] = {
        {0u, SH_SKIPWORSTWHITEMOVES},
        {SH_ZUGZWANG, SH_KEEPKINGONTHEEDGE},
    };
    for (const auto& c : kCases) {
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp("k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, error)) << error;
        problem.Problem().RequiredHeuristics = c.Required;
        TSolveRunOptions options;
        options.bAllSolutions = true;
        options.ForcedHeuristics = c.Forced;
        const TSolveRunReport report = SolveProblemForBench(problem.Problem(), options);
        if (c.Forced == 0) {
            EXPECT_EQ(report.Result, "error");
            EXPECT_TRUE(report.KeyMoves.empty());
        } else {
            EXPECT_EQ(report.Result, "mate") << report.Error;
            EXPECT_EQ(SortedKeys(report.KeyMoves), std::vector<std::string>{"e5d3"});
        }
    }
}

TEST(ForcedHeuristics, NamesOnTheCommandLine)
{
    u32 bits = 0;
    std::string error;
    EXPECT_TRUE(ParseHeuristicNames("SH_AREKINGSNEAR,sh_saveQueen/Rook", bits, error));
    EXPECT_EQ(bits, SH_AREKINGSNEAR | SH_SAVEQUEENROOK);
    EXPECT_FALSE(ParseHeuristicNames("SH_AREKINGSNEAR,SH_NOSUCH", bits, error));
    EXPECT_NE(error.find("SH_NOSUCH"), std::string::npos);
    EXPECT_FALSE(ParseHeuristicNames("SH_AREKINGSNEAR,", bits, error));
    EXPECT_FALSE(ParseHeuristicNames("...", bits, error));
}

} // namespace

namespace {

// The single-queen mate: a lone black king against a queen (and more). With SH_SINGLEQUEENMATE forced the
// queen-move level search runs first; the keys stay exactly those of the plain search, which the first two
// cases' keys (every queen move along the h-file, the first rank and the long diagonal) make easy to see.
constexpr TMateCase kSingleQueenCases[] = {
    {"4k3/8/4K3/8/8/8/8/7Q w - - 0 1", 3,
     "h1a1 h1a8 h1b1 h1b7 h1c1 h1c6 h1d1 h1d5 h1e1 h1e4 h1f1 h1f3 h1g1 h1g2 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"},
    {"7k/8/5K2/8/8/8/8/1Q6 w - - 0 1", 2, "b1b7 b1g1 f6g6"},
    {"8/8/8/8/8/5k2/8/4QK2 w - - 0 1", 4, "e1e5"},
    {"8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 5, "-"},
};

TEST(ForcedHeuristics, SingleQueenMatesKeepEveryKey)
{
    ExpectExactKeysWithForcedHeuristic(SH_SINGLEQUEENMATE, kSingleQueenCases, std::size(kSingleQueenCases));
}

} // namespace
