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

TEST(IslandKingTests, ThePendulumFigureSwingsOnlyWhereItCanHoldTheKingOff)
{
    struct TCase {
        const char* Fen;
        const char* KingStep;
        const char* Pawn;
        bool Swings;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/8/3b4/6p1/8/7K/8 w - -", "h2g3", "g4", false, "from e6 the bishop guards the pawn's square"},
        {"k7/8/4n3/3b4/6p1/8/7K/8 w - -", "h2g3", "g4", true, "its other field is taken: nothing to swing"},
        {"k7/8/8/3b4/6p1/8/7K/7B w - -", "h2g3", "g4", true, "pinned on the long diagonal it cannot swing at all"},
    };
    for (const TCase& c : cases) {
        std::string error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("d5");
        r.PendulumField1 = Sq("e6");
        r.PendulumFigure = BBISHOP;
        TChessboard& child = CopyIntoChildSlot(p.Root());
        TMove step{Sq(c.KingStep), Sq(c.KingStep + 2), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&step)) << c.Why;
        const TChessboard before = child;
        EXPECT_EQ(CanPendulumFigureSwing(child, SquareFile(Sq(c.Pawn)), SquareRank(Sq(c.Pawn))), c.Swings) << c.Why;
        EXPECT_EQ(std::memcmp(&child, &before, sizeof child), 0) << c.Why;
    }
    // Without a pendulum figure there is nothing to hold the king off.
    std::string error;
    TSearchProblem none;
    ASSERT_TRUE(none.SetUp("k7/8/8/8/6p1/8/8/6K1 w - -", 5, error)) << error;
    none.State().SeaSnakeRecord = EmptySeaSnakeRecord();
    TChessboard& child = CopyIntoChildSlot(none.Root());
    TMove step{Sq("g1"), Sq("h2"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&step));
    EXPECT_TRUE(CanPendulumFigureSwing(child, 6, 3));
}

} // namespace
