// How the black king is surrounded: capturable figures, fixed men and the king's own wall, on the positions
// that show each rule.
#include <vector>

#include "core/PlyStack.h"
#include "search/boardfacts/BlackKingSurroundings.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

void ListFixed(TChessboard& b, const std::vector<const char*>& squares)
{
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    s.FixedBlackFigureCount = 0;
    for (const char* sq : squares) s.FixedBlackFigureFields[s.FixedBlackFigureCount++] = Sq(sq);
}

TEST(BlackKingSurroundings, OwnNeighbours)
{
    const struct { const char* Fen; bool Few; bool Surrounded; } kCases[] = {
        {"6rk/6pp/8/8/8/8/8/K7 w - -", false, true},          // a corner, all three black
        {"7k/8/8/8/8/8/8/K7 w - -", true, false},             // a corner, none
        {"3rkb2/3ppp2/8/8/8/8/8/K7 w - -", false, true},      // an edge, all five
        {"3rk3/3ppp2/8/8/8/8/8/K7 w - -", false, false},      // an edge, four
        {"4k3/4p3/8/8/8/8/8/K7 w - -", true, false},          // an edge, one
        {"8/8/3ppp2/3pkp2/3ppp2/8/8/K7 w - -", false, true},  // inside, all eight
        {"8/8/3ppp2/3pkp2/3pp3/8/8/K7 w - -", false, false},  // inside, seven
        {"8/8/3pp3/4k3/4p3/8/8/K7 w - -", true, false},       // inside, three
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasBlackKingFewOwnNeighbours(*b), c.Few) << c.Fen;
        EXPECT_EQ(IsBlackKingSurroundedByOwnFigures(*b), c.Surrounded) << c.Fen;
    }
}

TEST(BlackKingSurroundings, FixedPawnColumns)
{
    TFenBoard b("7k/8/4p3/4p3/4r3/8/8/K7 w - -");
    ListFixed(*b, {"e4"});
    EXPECT_TRUE(IsBlackFigureFixed(*b, Sq("e6")));
    EXPECT_TRUE(IsBlackFigureFixed(*b, Sq("e5")));
    EXPECT_TRUE(IsBlackFigureFixed(*b, Sq("h8"))) << "the king";
    EXPECT_FALSE(IsBlackFigureFixed(*b, Sq("a1"))) << "a white man";
    ListFixed(*b, {});
    EXPECT_FALSE(IsBlackFigureFixed(*b, Sq("e4"))) << "a rook not listed";
    EXPECT_FALSE(IsBlackFigureFixed(*b, Sq("e6")));
    TFenBoard take("7k/8/4p3/4p3/3Nr3/8/8/K7 w - -");
    ListFixed(*take, {"e4"});
    EXPECT_FALSE(IsBlackFigureFixed(*take, Sq("e5"))) << "e5 can take the knight";
    EXPECT_FALSE(IsBlackFigureFixed(*take, Sq("e6")));
}

TEST(BlackKingSurroundings, BoxSideMatchingFreeCount)
{
    const struct { std::vector<const char*> Fixed; bool Expected; } kCases[] = {
        {{"d4", "d5", "d6", "e4", "e6", "f4", "f5", "f6"}, false},  // eight fixed: no side can match 0
        {{"d5", "d6", "e4", "e6", "f4", "f5", "f6"}, false},        // seven: no side can match 1
        {{"d6", "e4", "e6", "f4", "f5", "f6"}, true},               // six: the rank below holds e4 and f4
        {{"e4", "e6", "f4", "f5", "f6"}, true},                     // five: the f-file holds three
        {{"d6", "e6", "f5", "f4"}, false},                          // four
    };
    for (const auto& c : kCases) {
        TFenBoard b("8/8/3nbr2/3qkb2/3rnn2/8/8/K7 w - -");
        ListFixed(*b, c.Fixed);
        EXPECT_EQ(HasBlackKingBoxSideMatchingFreeCount(*b), c.Expected) << c.Fixed.size() << " fixed";
    }
}

TEST(BlackKingSurroundings, CornerWithFreeInnerField)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", true},
        {"7k/8/4N3/8/8/8/8/K7 w - -", false},    // g7 attacked
        {"7k/6p1/8/8/8/8/8/K7 w - -", false},    // g7 occupied
        {"4k3/8/8/8/8/8/8/K7 w - -", false},     // e8: too far from a corner
        {"8/8/8/8/8/5k2/8/K7 w - -", false},     // off the edge
        {"5k2/8/8/8/8/8/8/K7 w - -", true},      // f8 shares h8's quarter: g7
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackKingInCornerWithFreeInnerField(*b), c.Expected) << c.Fen;
    }
}

TEST(BlackKingSurroundings, CapturableFigures)
{
    const struct { const char* Fen; bool ByExchange; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/1n6/K7 w - -", false, true},     // undefended next to the white king
        {"7k/8/8/8/8/8/8/K6n w - -", false, false},     // nothing attacks it
        {"8/8/8/8/8/2p5/1n6/K5k1 w - -", false, false}, // next to the white king but defended
        {"8/6k1/6r1/8/8/8/8/K5R1 w - -", true, true},   // defended only by its king, attacked once
        {"8/6k1/6r1/6p1/8/8/8/K5R1 w - -", true, false},// the pawn blocks the file
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsAnyBlackFigureCapturable(*b, c.ByExchange), c.Expected) << c.Fen;
    }
}

} // namespace
