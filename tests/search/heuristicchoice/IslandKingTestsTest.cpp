// The island tests of the white king: caught on a square, the nearest black pawn within reach, and the board
// left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/IslandCacheAccess.h"
#include "search/heuristicchoice/IslandKingTests.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TEST(IslandKingTests, CaughtOnASquareAndTheBoardLeftAsItWas)
{
    std::string error;
    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("k7/8/3p4/8/8/8/6r1/K7 w - -", 9, error)) << error;
    TChessboard& b = p.Root();
    b.Heur |= SH_SEASNAKE;
    const TChessboard before = b;
    // g5 is attacked by the rook on g2: caught at once. e4 has no black pawn above it on its file.
    EXPECT_TRUE(CanWhiteKingBeCaughtOnAnIsland(b, 6, 4));
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(b, 4, 3));
    // d4: the pawn's step to d5 needs an island (none cached, none found without a record): not caught.
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(b, 3, 3));
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    EXPECT_THROW(CanWhiteKingBeCaughtOnAnIsland(b, 0, 0), std::runtime_error);
    EXPECT_EQ(LiftPendulumFigure(b).first, NoSquare);
}

TEST(IslandKingTests, NearestPawnWithinFiveSteps)
{
    std::string error;
    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("k7/7p/8/8/8/8/8/K7 w - -", 9, error)) << error;
    TChessboard& b = p.Root();
    u8 map[64];
    for (u8& m : map) m = 1;
    const TKingExitMap exits;
    StoreWhiteKingIsland(b, map, NoSquare, NoSquare, Sq("a1"), exits, false);
    // The pawn h7 is 7 king steps from a1, beyond the five the search looks at; from g6 it stands beside.
    EXPECT_EQ(FindNearestIslandPawn(b, 0, 0).first, NoSquare);
    EXPECT_EQ(FindNearestIslandPawn(b, 0, 0).second, 127);
    const auto near = FindNearestIslandPawn(b, 6, 5);
    EXPECT_EQ(near.first, Sq("h7"));
    EXPECT_EQ(near.second, 1);
    // Without an island, none.
    p.Problem.IslandCache.Clear();
    EXPECT_EQ(FindNearestIslandPawn(b, 6, 5).first, NoSquare);
    EXPECT_EQ(GetIslandDetourLength(b, Sq("a1"), Sq("h7"), Sq("a8")), NoSquare);
}

} // namespace
