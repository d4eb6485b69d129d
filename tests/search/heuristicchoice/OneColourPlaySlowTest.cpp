// The black bishop lifted off for one-colour play (SH_ONECOLORPLAYPOSSIBLE) changes how the passes before the
// last split the work, never the keys: a bishop ending with bishops of opposite colours, long enough for the
// simplification (from 13 plies on), solved for every key with the heuristic forced and without it (one test
// each, so that CTest's two shares run them side by side).
#include "tests/search/heuristicchoice/ForcedHeuristicsSupport.h"

namespace {

class OneColourPlay : public ::testing::TestWithParam<u32> {};

TEST_P(OneColourPlay, BishopEndingKeepsEveryKey)
{
    const TMateCase c{"6b1/5p1k/5B2/6P1/5N2/8/4K3/8 w - - 0 1", 8, "f4h5"};
    const TForcedSolve solve = SolveWithForcedHeuristics(c, GetParam(), true);
    EXPECT_EQ(solve.Keys, ExpectedKeys(c)) << solve.Result;
}

INSTANTIATE_TEST_SUITE_P(Heuristics, OneColourPlay, ::testing::Values((u32)SH_ONECOLORPLAYPOSSIBLE, 0u),
                         [](const ::testing::TestParamInfo<u32>& info) { return info.param ? "Forced" : "Without"; });

} // namespace
