// Key sets solved all-solutions by the solve driver as `kvbench solve-fen ... --all` solves them: the
// quickest of the mates in six that quick mode once reported unsolved, mates in four whose keys mate only
// through a return to the root position, and random positions in which lines can repeat, against exhaustive play.
// The long cases are in the slow program (KeySetSlowTest.cpp).
#include "tests/search/RepetitionKeySetTest.h"

namespace {

// kRepetitionMates[2] takes about three seconds in a Release build, the others twice that.
TEST(RepetitionMates, QuickModeOneThreadFindsExactlyTheKey)
{
    const TMateCase& c = kRepetitionMates[2];
    const TKeySetSolve solve = SolveKeySet(c.Fen, c.N, TSolveMode::Quick, 1);
    EXPECT_EQ(solve.Keys, SplitWords(c.Keys)) << c.Fen << ": " << solve.Result << ", keys " << JoinWords(solve.Keys);
}

class SmallRepetitionMates : public ::testing::TestWithParam<TSmallMate> {};

TEST_P(SmallRepetitionMates, SafeModeFindsEveryKeyQuickModeThoseWithoutRepetitions)
{
    const TSmallMate& c = GetParam();
    const TReferenceKeys reference = ReferenceKeys(c.Fen, c.N);
    ASSERT_NE(reference.All, reference.WithoutRepetitions) << c.Fen << ": no key mates only through a repetition";
    ExpectSolvesAgreeWithExhaustivePlay(c.Fen, c.N, reference, {1, 8});
}

INSTANTIATE_TEST_SUITE_P(Table, SmallRepetitionMates, ::testing::ValuesIn(kSmallRepetitionMates),
                         [](const ::testing::TestParamInfo<TSmallMate>& info) {
                             return "P" + std::to_string(info.index) + "_mate_in_" + std::to_string(info.param.N);
                         });

// A hundred random positions, in parts that CTest's shares run side by side.
class RandomRepetitionPositions : public ::testing::TestWithParam<TSamplePart> {};

TEST_P(RandomRepetitionPositions, SolvesAgreeWithExhaustivePlay)
{
    CompareRandomPositionsWithExhaustivePlay(1217u, GetParam().First, GetParam().Count, {3, 4, 4});
}

INSTANTIATE_TEST_SUITE_P(Sample, RandomRepetitionPositions, ::testing::ValuesIn(SampleParts(100, 25)), SamplePartName);

} // namespace
