// King-zone counts and approach geometry: one table of positions per question, showing each branch.
#include "search/boardfacts/KingZoneGeometry.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

struct TNearCase {
    const char* Fen;
    const char* Square;
    bool Near;
    bool Reach;
};

TEST(KingZoneGeometryTest, NearAndReachingFigures)
{
    const std::vector<TNearCase> cases = {
        {"7k/R7/8/8/8/8/8/K7 w - - 0 1", "a7", true, true},           // rook walks b7-f7 to g7
        {"7k/R2p4/8/8/8/8/8/K7 w - - 0 1", "a7", false, false},       // a black pawn on d7 blocks
        {"7k/8/8/8/8/8/R7/K7 w - - 0 1", "a2", false, false},         // two files and two ranks away
        {"8/8/8/3k4/8/8/N7/K7 w - - 0 1", "a2", false, false},        // knight 3 files, 3 ranks
        {"8/8/8/3k4/8/N7/8/K7 w - - 0 1", "a3", true, false},         // knight 3 files, 2 ranks (a white knight never reaches)
        {"8/8/8/3k4/8/2P5/8/K7 w - - 0 1", "c3", true, false},        // pawn two ranks below, one file aside
        {"8/8/8/3k4/8/8/2P5/K7 w - - 0 1", "c2", false, false},       // three ranks below
        {"8/8/8/3k4/8/8/8/B6K w - - 0 1", "a1", true, true},          // bishop walks the long diagonal to c3
        {"8/8/8/3k4/8/2p5/8/B6K w - - 0 1", "a1", false, false},      // a black pawn on c3 stops the walk before d4
        {"8/8/8/3k4/8/8/8/3Q3K b - - 0 1", "d1", true, true},         // queen on the king's file: rook part
    };
    for (const TNearCase& c : cases) {
        auto p = Position(c.Fen);
        const int sq = Sq(c.Square);
        EXPECT_EQ(IsWhiteFigureNearBlackKing(p->Root(), SquareFile(sq), SquareRank(sq)), c.Near) << c.Fen;
        EXPECT_EQ(CanFigureReachBlackKingZone(p->Root(), SquareFile(sq), SquareRank(sq)), c.Reach) << c.Fen;
    }
    // A black knight uses the knight rule of the reach test.
    auto knight = Position("8/8/8/3k4/8/n7/8/K7 w - - 0 1");
    EXPECT_TRUE(CanFigureReachBlackKingZone(knight->Root(), 0, 2));
}

TEST(KingZoneGeometryTest, CountsAroundTheBlackKing)
{
    // A rook attacking two squares next to the king counts once; a knight pinned to its king not at all.
    auto p = Position("7k/8/8/8/8/8/6R1/K1N4r w - - 0 1");
    EXPECT_EQ(CountWhiteFiguresGuardingBlackKingZone(p->Root()), 1);
    TFieldList<23> list;
    list.AddUnique(Sq("a1"));
    EXPECT_EQ(CountWhiteFiguresAroundBlackKing(p->Root(), list), 2);  // the entry already there stays
    // Black figures in a corner box of four squares, the king left out.
    auto corner = Position("6rk/6pp/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountBlackFiguresAroundBlackKing(corner->Root()), 3);
    auto alone = Position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountBlackFiguresAroundBlackKing(alone->Root()), 0);
    // Off-edge squares of one figure code.
    auto pawns = Position("7k/p7/1p6/8/8/8/8/K7 w - - 0 1");
    TFieldList<64> inner;
    CollectOffEdgeSquaresOfFigure(pawns->Root(), inner, BPAWN);
    ASSERT_EQ(inner.Count, 1);
    EXPECT_EQ(inner.Fields[0], Sq("b6"));
}

TEST(KingZoneGeometryTest, SlidersAimedAtTheBlackKing)
{
    // A white rook behind a white knight on the king's file: a discovered-check battery.
    auto battery = Position("4k3/8/8/4N3/8/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(IsWhiteSliderXRayingBlackKing(battery->Root(), Sq("e1")));
    auto behindRook = Position("4k3/8/8/4r3/8/8/8/K3R3 w - - 0 1");
    EXPECT_FALSE(IsWhiteSliderXRayingBlackKing(behindRook->Root(), Sq("e1")));
    auto direct = Position("4k3/8/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_FALSE(IsWhiteSliderXRayingBlackKing(direct->Root(), Sq("e1")));
    // A black knight pinned on a clear diagonal; a black pawn there is no answer.
    auto knight = Position("7k/6n1/8/8/8/8/8/B6K w - - 0 1");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteSlider(knight->Root(), Sq("a1")), Sq("g7"));
    auto pawn = Position("7k/6p1/8/8/8/8/8/B6K w - - 0 1");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteSlider(pawn->Root(), Sq("a1")), 0);
}

} // namespace
