// Black figures trapped in play: every move met by a mate or a winning capture, on a table of
// positions; the mates it reports are confirmed by exhaustive play.
#include "search/figuretraps/TrapSearch.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

TEST(TrapSearch, EveryMoveMetByMateInOne)
{
    // Each move of the rook b8 leaves the back rank to Re8 mate (the pawn c3 shields the king d3).
    TFenBoard b("nrn3k1/5ppp/8/8/8/2PK4/8/4R3 b - -", 8);
    TFieldList<23> guards, mateSquares, pawnMates;
    u8 level = 0;
    TMove& found = b->PlyStack->SearchState.Data.FoundWhiteMove;
    found = TMove{77, 77, 0, 0};
    EXPECT_TRUE(IsBlackFigureTrappedBySearch(*b, Sq("b8"), guards, mateSquares, pawnMates, &level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(guards.Contains(Sq("e1")));
    // The refutation the test found stays in FoundWhiteMove: the mate Re8.
    EXPECT_EQ(found.From, Sq("e1"));
    EXPECT_EQ(found.To, Sq("e8"));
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

// The pinner is listed only for a figure that has no move. The pawn a6 pinned by the rook a1 can still
// push, and a5 is answered by a mate in two (Kc7), not in one: the rook is no hold on it. The knight
// in its place has no move, and the rook that pins it is listed.
TEST(TrapSearch, PinnerListedOnlyForAFigureWithoutMoves)
{
    const struct { const char* Fen; bool PinnerListed; u8 Level; } kCases[] = {
        {"k7/8/p1K5/8/8/8/8/R7 b - -", false, 1},
        {"k7/8/n1K5/8/8/8/8/R7 b - -", true, 0},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 6);
        TFieldList<23> guards, mateSquares, pawnMates;
        u8 level = 0;
        EXPECT_TRUE(IsBlackFigureTrappedBySearch(*b, Sq("a6"), guards, mateSquares, pawnMates, &level)) << c.Fen;
        EXPECT_EQ(level, c.Level) << c.Fen;
        EXPECT_EQ(guards.Contains(Sq("a1")), c.PinnerListed) << c.Fen;
    }
    // Play agrees: after a5 White has no mate in one but one in two.
    TFenBoard pawn(kCases[0].Fen, 6);
    ForEachLegalMove(*pawn, [&](const TMove& m, TChessboard& child) {
        if (m.From != Sq("a6")) return;
        EXPECT_FALSE(HasMateWithinByPlay(child, 1)) << LongAlgebraic(m);
        EXPECT_TRUE(HasMateWithinByPlay(child, 2)) << LongAlgebraic(m);
    });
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
