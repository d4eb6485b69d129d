// The FindForcedMate slider, evasion and guard helpers, and the sweeping white rook test, on the positions
// that show each branch.
#include "core/PlyStack.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/trialsearches/SweepingWhiteRook.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

std::set<std::string> MoveNames(const TMove* moves, int from, int to)
{
    std::set<std::string> names;
    for (int i = from; i < to; ++i) names.insert(LongAlgebraic(moves[i]));
    return names;
}

TEST(AppendWhiteBatterySliderMoves, RetreatsAlongTheLine)
{
    // The rook e2 behind the knight e4 on the black king's file is attacked by the bishop b5: it steps back
    // along the file, past its own field, to fields the bishop cannot take.
    TFenBoard b("4k3/8/8/1b6/4N3/8/4R3/K7 w - - 0 1");
    TMove moves[32];
    moves[0] = TMove{Sq("e2"), Sq("e3"), 0, 0};   // already listed: not added twice
    const u8 n = AppendWhiteBatterySliderMoves(*b, 1, moves);
    EXPECT_EQ(MoveNames(moves, 0, n), (std::set<std::string>{"e2e1", "e2e3"}));
    TFenBoard unattacked("4k3/8/8/8/4N3/8/4R3/K7 w - - 0 1");
    EXPECT_EQ(AppendWhiteBatterySliderMoves(*unattacked, 0, moves), 0);
    TFenBoard twoBetween("4k3/8/4P3/1b6/4N3/8/4R3/K7 w - - 0 1");
    EXPECT_EQ(AppendWhiteBatterySliderMoves(*twoBetween, 0, moves), 0);
}

// Nine white sliders (four rooks, four bishops, then the queen in the scan order): the queen behind the
// knight is the ninth and still retreats.
TEST(AppendWhiteBatterySliderMoves, TakesEverySlider)
{
    TFenBoard b("4k3/8/8/1b6/4N3/7K/B3Q3/RRRR1BBB w - - 0 1");
    ASSERT_FALSE(b->FigureFieldsValid) << "the sliders are found by the scan";
    TMove moves[32];
    const u8 n = AppendWhiteBatterySliderMoves(*b, 0, moves);
    EXPECT_EQ(MoveNames(moves, 0, n), (std::set<std::string>{"e2e1", "e2e3"}));
}

TEST(CanWhiteFigureStopBlackPromotion, OnlyTheSoleGuard)
{
    TFenBoard lone("k7/8/K7/8/8/4B3/6p1/8 w - - 0 1");
    const std::string before = FieldsText(*lone);
    EXPECT_TRUE(CanWhiteFigureStopBlackPromotion(*lone, Sq("e3")));
    EXPECT_EQ(FieldsText(*lone), before);
    TFenBoard twoGuards("k7/8/K7/8/8/4B3/4N1p1/8 w - - 0 1");
    EXPECT_FALSE(CanWhiteFigureStopBlackPromotion(*twoGuards, Sq("e3")));
    EXPECT_FALSE(CanWhiteFigureStopBlackPromotion(*twoGuards, Sq("e2")));
}

TEST(KeepOnlyWhiteRookFields, KeepsRooksInOrder)
{
    TFenBoard b("k7/8/K7/8/8/8/8/R1N1R3 w - - 0 1");
    u8 fields[] = {Sq("a1"), (u8)(Sq("c1") | 0x40), (u8)(Sq("e1") | 0x80)};
    u8 count = 3;
    KeepOnlyWhiteRookFields(*b, fields, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(fields[0], Sq("a1"));
    EXPECT_EQ(fields[1], (u8)(Sq("e1") | 0x80));
}

TEST(IsBlackFigureImmobile, NeighbouringFieldsOnly)
{
    TFenBoard shut("rn6/p7/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_TRUE(IsBlackFigureImmobile(*shut, 0, 7));
    TFenBoard open("r7/p7/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_FALSE(IsBlackFigureImmobile(*open, 0, 7));
    // A pawn blocked by a white figure still takes diagonally.
    TFenBoard pawn("8/8/8/4p3/3PN3/8/8/K6k w - - 0 1");
    EXPECT_FALSE(IsBlackFigureImmobile(*pawn, 4, 4));
    TFenBoard blocked("8/8/8/4p3/4N3/8/8/K6k w - - 0 1");
    EXPECT_TRUE(IsBlackFigureImmobile(*blocked, 4, 4));
}

TEST(SweepingWhiteRook, PinsAndPositions)
{
    TFenBoard pinsKnight("R2n3k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(DoesWhiteFigurePinBlackFigure(*pinsKnight, Sq("a8")));
    TFenBoard rookBetween("R2r3k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(DoesWhiteFigurePinBlackFigure(*rookBetween, Sq("a8")));
    TFenBoard queenDiagonal("7k/6r1/8/8/8/8/8/Q6K w - - 0 1");
    EXPECT_TRUE(DoesWhiteFigurePinBlackFigure(*queenDiagonal, Sq("a1")));

    const char* sweep = "7k/6pp/8/8/8/4K3/8/R7 w - - 0 1";
    TFenBoard deep(sweep, 15);
    EXPECT_TRUE(IsSweepingWhiteRookPosition(*deep));
    TFenBoard shallow(sweep, 13);
    EXPECT_FALSE(IsSweepingWhiteRookPosition(*shallow));
    TFenBoard noPawns("7k/8/8/8/8/4K3/8/R7 w - - 0 1", 15);
    EXPECT_FALSE(IsSweepingWhiteRookPosition(*noPawns));

    // Rook and black king on rank 1 without a flight field, every black pawn on their files.
    TFenBoard keyFigure("8/8/8/8/8/5K2/R6p/7k w - - 0 1");
    EXPECT_TRUE(PrefersSweepingRookToKeyFigure(*keyFigure));   // the rook is not on rank 1
    TFenBoard onRankOne("8/8/8/8/8/8/5K1p/R2B3k w - - 0 1");
    EXPECT_FALSE(PrefersSweepingRookToKeyFigure(*onRankOne));
}

} // namespace
