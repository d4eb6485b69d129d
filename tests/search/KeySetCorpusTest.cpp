// The quick mates in five and six of the key-set fixture, solved all-solutions in quick mode on one thread
// as `kvbench solve-fen ... --all` solves them: exactly the keys. The rest of the fixture is solved by the
// slow program (KeySetSlowTest.cpp).
#include "tests/search/KeySetTestSupport.h"
#include "tests/search/QuickKeySets.h"

namespace {

class QuickKeySets : public ::testing::TestWithParam<TMateCase> {};

TEST_P(QuickKeySets, QuickModeFindsExactlyTheKeys)
{
    const TMateCase& c = GetParam();
    const TKeySetSolve solve = SolveKeySet(c.Fen, c.N, TSolveMode::Quick, 1);
    EXPECT_EQ(solve.Keys, SplitWords(c.Keys)) << c.Fen << " #" << c.N << ": " << solve.Result << ", keys " << JoinWords(solve.Keys)
                                              << ", expected " << c.Keys;
}

INSTANTIATE_TEST_SUITE_P(MoreDirectMates, QuickKeySets, ::testing::ValuesIn(kQuickKeySets),
                         [](const ::testing::TestParamInfo<TMateCase>& info) {
                             return "P" + std::to_string(info.index) + "_mate_in_" + std::to_string(info.param.N);
                         });

} // namespace
