// The safety of the key white figure and the reach of White's heavy figures, on the positions that show
// each rule.
#include "search/predicates/KeyWhiteFigureChoice.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(KeyWhiteFigureChoice, TwoHeavyFiguresReachField)
{
    const struct { const char* Fen; const char* Target; bool Expected; const char* What; } kCases[] = {
        {"k7/8/8/8/8/8/8/KQ2R3 w - -", "e5", true, "the queen and the rook on the file"},
        {"k7/8/8/8/8/8/8/K3R3 w - -", "e5", false, "one rook alone"},
        {"7k/8/8/8/8/R7/8/K3R3 w - -", "e5", true, "the second rook round the corner a5"},
        {"7k/2b5/8/8/8/R3N3/8/K3R3 w - -", "e5", false, "e1 blocked, a5 attacked, e3 held by White"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanTwoWhiteHeavyFiguresReachField(*b, SquareFile(Sq(c.Target)), SquareRank(Sq(c.Target))), c.Expected) << c.What;
    }
}

TEST(KeyWhiteFigureChoice, KeyFigureSafety)
{
    const struct { const char* Fen; const char* Key; const char* Blocked; bool Expected; const char* What; } kCases[] = {
        {"k7/n7/8/8/8/8/4K3/R7 w - -", "a1", "a7", true, "nothing of Black's reaches the rook"},
        {"k7/n7/8/8/8/8/4K3/R6r w - -", "a1", "a7", false, "the black rook takes it and no mate follows"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsKeyWhiteFigureSafe(*b, Sq(c.Key), Sq(c.Blocked)), c.Expected) << c.What;
    }
}

} // namespace
