// The small tests of the figure-trap analysis on the positions that show each rule.
#include "search/figuretraps/FigureTrapTests.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(FigureTrapTests, EscapeStep)
{
    const struct { const char* Fen; const char* Figure; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/1p6/2p5/n6K w - -", "a1", false},    // both jumps held by black pawns
        {"7k/8/8/8/8/1p6/2P5/n6K w - -", "a1", true},     // a white pawn on c2 may be taken
        {"7k/8/8/8/8/8/1p6/b6K w - -", "a1", false},      // the only diagonal neighbour black
        {"7k/8/8/8/8/8/p7/rn5K w - -", "a1", false},      // both orthogonal neighbours black
        {"7k/8/8/8/8/8/8/rn5K w - -", "a1", true},        // a2 empty
        {"7k/8/8/8/8/8/pp6/qn5K w - -", "a1", false},     // a queen hemmed in on all sides
        {"7k/8/8/8/8/8/p7/qn5K w - -", "a1", true},       // b2 empty: the queen steps diagonally
        {"7k/8/8/8/8/8/1p6/qn5K w - -", "a1", true},      // b2 held, a2 empty: the queen steps straight
        {"7k/8/8/8/8/p7/8/7K w - -", "a3", false},        // a pawn
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasFigureEscapeStep(*b, Sq(c.Figure)), c.Expected) << c.Fen;
    }
}

TEST(FigureTrapTests, StalematedWithoutFigure)
{
    const struct { const char* Fen; const char* Figure; bool Expected; const char* What; } kCases[] = {
        {"7k/5Q2/8/8/8/8/8/K6n w - -", "h1", true, "the king alone has no move"},
        {"7k/5Q2/8/8/8/p7/8/K6n w - -", "h1", false, "the pawn still moves"},
        {"7k/5Q2/8/8/8/8/2n5/K7 w - -", "c2", false, "White in check: no test"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(IsBlackStalematedWithoutFigure(*b, Sq(c.Figure)), c.Expected) << c.What;
        EXPECT_EQ(std::memcmp(before.Fields, b->Fields, 64), 0) << c.What;
        EXPECT_EQ(b->BlackKnights, before.BlackKnights) << c.What;
    }
}

TEST(FigureTrapTests, KingWalledByWhitePawns)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"4k3/8/3P1P2/8/8/8/8/K7 w - -", true},
        {"4k3/8/3P1P2/8/8/8/8/KN6 w - -", false},   // a white officer
        {"4k3/8/3P1P2/7b/8/8/8/K7 w - -", false},   // the bishop holds f7
        {"4k3/8/3P4/8/8/8/8/K7 w - -", false},      // no pawn on f6
        {"k7/8/1P6/8/8/8/8/K7 w - -", false},       // on the a-file
        {"8/4k3/8/3P1P2/8/8/8/K7 w - -", false},    // not on the last rank
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackKingWalledByWhitePawns(*b), c.Expected) << c.Fen;
    }
}

} // namespace
