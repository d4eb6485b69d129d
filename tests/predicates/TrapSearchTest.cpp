// Black figures trapped in play: every move met by a mate or a winning capture, on a table of
// positions; the mates it reports are confirmed by exhaustive play.
#include "search/TrapSearch.h"
#include "tests/predicates/PredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

TEST(TrapSearch, EveryMoveMetByMateInOne)
{
    // Each move of the rook b8 leaves the back rank to Re8 mate (the pawn c3 shields the king d3).
    TFenBoard b("nrn3k1/5ppp/8/8/8/2PK4/8/4R3 b - -", 8);
    TFieldList<23> guards, mateSquares, pawnMates;
    u8 level = 0;
    EXPECT_TRUE(IsBlackFigureTrappedBySearch(*b, Sq("b8"), guards, mateSquares, pawnMates, &level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(guards.Contains(Sq("e1")));
    EXPECT_EQ(mateSquares.Count, 0);
    // Play agrees: after each rook move White mates in one.
    ForEachLegalMove(*b, [&](const TMove& m, TChessboard& child) {
        if (m.From == Sq("b8")) {
            EXPECT_TRUE(HasMateWithinByPlay(child, 1)) << LongAlgebraic(m);
        }
    });
}

TEST(TrapSearch, FreeFigureEscapes)
{
    TFenBoard b("7k/8/8/3n4/8/8/8/K7 b - -", 8);
    TFieldList<23> guards, mateSquares, pawnMates;
    u8 level = 5;
    EXPECT_FALSE(IsBlackFigureTrappedBySearch(*b, Sq("d5"), guards, mateSquares, pawnMates, &level));
    EXPECT_EQ(level, 5);
    // White to move: White passes first, with the same answer.
    TFenBoard white("7k/8/8/3n4/8/8/8/K7 w - -", 9);
    EXPECT_FALSE(IsBlackFigureTrappedBySearch(*white, Sq("d5"), guards, mateSquares, pawnMates, &level));
    // Too few plies for a Black move and White's answer.
    TFenBoard shortBoard("nrn3k1/5ppp/8/8/8/2PK4/8/4R3 b - -", 8);
    shortBoard->PliesLeft = 0;
    EXPECT_FALSE(IsBlackFigureTrappedBySearch(*shortBoard, Sq("b8"), guards, mateSquares, pawnMates, &level));
}

TEST(TrapSearch, FiguresOfTheMate)
{
    // Re8 mates; the rook alone guards f8.
    TFenBoard b("6k1/5ppp/8/8/8/8/8/K3R3 w - -", 3);
    TFieldList<23> list;
    CollectWhiteFiguresOfMate(*b, list, TMove{Sq("e1"), Sq("e8"), 0, 0});
    EXPECT_TRUE(list.Contains(Sq("e8")));
    EXPECT_FALSE(list.Contains(Sq("a1")));
}

}  // namespace
