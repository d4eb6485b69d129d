// The white king walk: a table of positions for its steps, and the bounds of the look-ahead that
// reaches a walk position.
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/KingWalkServices.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/kingwalks/WhiteKingWalk.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Black's rook and bishop are shut in on a8 and b8 by their own pawns; White's rook has safe moves.
constexpr const char* ShutIn = "rb2k3/ppp5/8/8/4K3/8/8/7R w - -";

TEST(WhiteKingWalk, WalkPositions)
{
    TFenBoard walk(ShutIn, 9);
    EXPECT_TRUE(CanWhiteKingWalkToBlackKing(*walk, 0));
    // Flag 1 needs SH_DONTLETFIGUREUNBLOCK, and then a listed figure that can move.
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*walk, 1));
    walk->Heur = SH_DONTLETFIGUREUNBLOCK;
    walk->PlyStack->SearchState.Data.UnblockCount = 0;
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*walk, 1));
    walk->Heur = 0;
    // Kings three apart: false whatever else holds.
    TFenBoard near("rb2k3/ppp5/8/4K3/8/8/8/7R w - -", 9);
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*near, 0));
    // Without a black rook or queen: false at once.
    TFenBoard noRook("1b2k3/ppp5/8/8/4K3/8/8/7R w - -", 9);
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*noRook, 0));
    // A free black rook gives check after a pass: false.
    TFenBoard freeRook("4k3/ppp3r1/8/8/4K3/8/8/7R w - -", 9);
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*freeRook, 0));
    // Barred squares around the white king close every path.
    TFenBoard barred(ShutIn, 9);
    TSearchStateData& d = barred->PlyStack->SearchState.Data;
    d.KingWalkBarredCount = 0;
    for (int sq : {Sq("d3"), Sq("d4"), Sq("d5"), Sq("e3"), Sq("e5"), Sq("f3"), Sq("f4"), Sq("f5")})
        d.KingWalkBarredFields[d.KingWalkBarredCount++] = (u8)sq;
    EXPECT_FALSE(CanWhiteKingWalkToBlackKing(*barred, 0));
    // The board is left as it was.
    TFenBoard again(ShutIn, 9);
    const TChessboard before = *again;
    CanWhiteKingWalkToBlackKing(*again, 0);
    EXPECT_EQ(0, memcmp(&before, &*again, sizeof before));
}

TEST(WhiteKingWalk, ReachingAWalkPosition)
{
    // Fewer than four plies: false without a move tried.
    TFenBoard shortLine(ShutIn, 3);
    EXPECT_FALSE(CanReachWhiteKingWalkPosition(*shortLine, 1));
    // Black has several defences against every white move here: no forced way into the walk.
    TFenBoard open("4k3/6r1/8/8/4K3/8/8/7R w - -", 9);
    EXPECT_FALSE(CanReachWhiteKingWalkPosition(*open, 1));
}

TEST(KingWalkServices, PathsAndCounts)
{
    // A bishop behind its own stuck pawns (b2 blocked by b3, d2 pawn stuck on d3) is shut in; with d2 free
    // to push it is not.
    TFenBoard bishop("7k/8/8/8/8/1p1p4/1P1P4/2B1K3 w - -", 9);
    EXPECT_EQ(CountShutInWhiteFigures(*bishop), 1);
    TFenBoard free("7k/8/8/8/8/1p6/1P1P4/2B1K3 w - -", 9);
    EXPECT_EQ(CountShutInWhiteFigures(*free), 0);

    // b8 empty over the b7 pawn: guarded once by the king on a7, twice with the knight on d7; a rook of
    // White's behind the pawn covers it itself; a rook on g8 is one guard, with a second behind it two.
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("8/kP6/8/8/8/8/8/K7 w - -", 9).Position.Root(), Sq("b8")), 1);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("8/kP1n4/8/8/8/8/8/K7 w - -", 9).Position.Root(), Sq("b8")), 0);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("8/kP6/8/8/8/8/8/KR6 w - -", 9).Position.Root(), Sq("b8")), 0);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("6r1/1P6/8/8/8/k7/8/K7 w - -", 9).Position.Root(), Sq("b8")), 1);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("6rr/1P6/8/8/8/k7/8/K7 w - -", 9).Position.Root(), Sq("b8")), 0);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("7k/1P6/8/8/8/8/8/K7 w - -", 9).Position.Root(), Sq("b8")), 0);
    EXPECT_EQ(IsPromotionFieldGuardedOnce(TFenBoard("7k/1P6/8/8/8/8/8/K7 w - -", 9).Position.Root(), Sq("c8")), 0);
}

} // namespace
