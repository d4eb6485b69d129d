// The black bishop lifted off for one-colour play (SH_ONECOLORPLAYPOSSIBLE) changes how the passes before the
// last split the work, never the keys: a bishop ending with bishops of opposite colours, long enough for the
// simplification (from 13 plies on), solved for every key with the heuristic forced and without it.
#include "tests/search/heuristicchoice/ForcedHeuristicsSupport.h"

namespace {

TEST(OneColourPlay, BishopEndingKeepsEveryKey)
{
    const TMateCase c{"6b1/5p1k/5B2/6P1/5N2/8/4K3/8 w - - 0 1", 8, "f4h5"};
    const TForcedSolve with = SolveWithForcedHeuristics(c, SH_ONECOLORPLAYPOSSIBLE, true);
    const TForcedSolve without = SolveWithForcedHeuristics(c, 0, true);
    EXPECT_EQ(with.Keys, ExpectedKeys(c)) << with.Result;
    EXPECT_EQ(without.Keys, ExpectedKeys(c)) << without.Result;
}

} // namespace
