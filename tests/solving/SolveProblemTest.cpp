// The solve driver against direct-mate problems with complete key sets: in all-solutions mode it must
// list exactly the keys, in single-solution mode one of them, whatever the mode of the search (quick or
// safe), whether the register pre-pass runs, and in the logging instance too.
#include <cstdio>

#include "tests/solving/SolveTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/RookEndingOracle.h"
#include "tests/support/TestFolder.h"

namespace {

using TKeyCase = TMateCase;

// The orthodox direct mates of the shared corpus up to four moves (sources in the comments), then
// longer mates, cooks and a mate in five without solution in the rook ending, whose key sets an analysis
// of every rook-ending position confirms (KeySetsOfTheLongerCasesAgreeWithTheRookEndingAnalysis).
const TKeyCase kLongerCases[] = {
    // Rook endings: a unique mate in five, cooked mates in four and five, and no mate in five.
    {"7k/8/8/8/5K2/8/8/R7 w - - 0 1", 5, "f4g5"},
    {"7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 4, "b1b7 b1g1 f5f6 f5g6"},
    {"7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 5, "b1b7 b1f1 b1g1 f5f6 f5g5 f5g6"},
    {"7k/8/8/8/4K3/8/8/R7 w - - 0 1", 5, "-"},
};

std::vector<TKeyCase> AllCases()
{
    std::vector<TKeyCase> cases(std::begin(kCorpusMates), std::end(kCorpusMates));
    cases.insert(cases.end(), std::begin(kLongerCases), std::end(kLongerCases));
    return cases;
}
const std::vector<TKeyCase> kCases = AllCases();
constexpr size_t FirstLongerCase = std::size(kCorpusMates);

class SolveDriverKeys : public ::testing::TestWithParam<TKeyCase> {};

std::string CaseName(const ::testing::TestParamInfo<TKeyCase>& info)
{
    char name[32];
    std::snprintf(name, sizeof name, "P%zu_mate_in_%d", info.index, info.param.N);
    return name;
}

void ExpectExactKeys(const TKeyCase& c, bool safeMode, bool clearRegisterOption, bool clearRegister)
{
    TClearRegisterOption option(clearRegisterOption);
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, true, safeMode, error)) << error;
    const std::vector<std::string> expected = SplitWords(c.Keys);
    const i8 result = p.Solve(clearRegister);
    EXPECT_EQ(result, expected.empty() ? SP_NO_KEY : SP_KEY_FOUND);
    EXPECT_EQ(p.KeyNames(), expected) << c.Fen;
    EXPECT_EQ(p.Board().Pass, 2) << "the board keeps the final stage";
}

// The ordinary start: the register cleared, the passes begin with the heuristic pass; quick mode.
TEST_P(SolveDriverKeys, AllSolutionsListsExactlyTheKeys) { ExpectExactKeys(GetParam(), false, true, true); }

// Safe mode, the register kept: the register pre-pass proves the short keys before the other passes.
TEST_P(SolveDriverKeys, AllSolutionsWithRegisterPrePassListsExactlyTheKeys) { ExpectExactKeys(GetParam(), true, false, false); }

// The register refilled from remembered positions and the passes started at the pre-pass.
TEST_P(SolveDriverKeys, AllSolutionsAfterRegisterRefillListsExactlyTheKeys) { ExpectExactKeys(GetParam(), false, false, true); }

TEST_P(SolveDriverKeys, SingleSolutionStopsAtOneKey)
{
    const TKeyCase& c = GetParam();
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, false, false, error)) << error;
    const std::vector<std::string> expected = SplitWords(c.Keys);
    const i8 result = p.Solve();
    if (expected.empty()) {
        EXPECT_EQ(result, SP_NO_KEY);
        EXPECT_TRUE(p.Keys.Empty());
        return;
    }
    EXPECT_EQ(result, SP_KEY_FOUND);
    ASSERT_EQ(p.Keys.Size(), 1u);
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), MoveName(p.Keys.Moves[0])) != expected.end())
        << MoveName(p.Keys.Moves[0]) << " is no key of " << c.Fen;
}

TEST_P(SolveDriverKeys, LoggingInstanceListsTheSameKeys)
{
    const TKeyCase& c = GetParam();
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, true, false, error)) << error;
    const TTestFolder folder;
    {
        const TWorkingFolder in(folder.Path());  // the moves log goes to the working folder
        p.Solve<true>();
    }
    EXPECT_EQ(p.KeyNames(), SplitWords(c.Keys));
    EXPECT_EQ(p.Board().PlyStack->SearchState.Data.MovesLogFile, nullptr) << "the log is closed on return";
}

INSTANTIATE_TEST_SUITE_P(Problems, SolveDriverKeys, ::testing::ValuesIn(kCases), CaseName);

// The cases beyond the corpus have no outside key list: a retrograde analysis of king and rook against
// king, written from the rules alone (tests/support/RookEndingOracle.h), gives their key sets.
TEST(SolveDriverKeys, KeySetsOfTheLongerCasesAgreeWithTheRookEndingAnalysis)
{
    const TRookEndingOracle oracle(5);
    for (size_t i = FirstLongerCase; i < std::size(kCases); ++i) {
        const TKeyCase& c = kCases[i];
        int wk, wr, bk;
        ASSERT_TRUE(TRookEndingOracle::Parse(c.Fen, wk, wr, bk)) << c.Fen;
        EXPECT_EQ(oracle.Keys(wk, wr, bk, c.N), SplitWords(c.Keys)) << c.Fen << " #" << c.N;
    }
}

} // namespace
