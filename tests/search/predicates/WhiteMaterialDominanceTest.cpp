// White's material dominance: the line scores, both activity scores and the decision, on the positions that
// show each rule.
#include <cstring>

#include "search/trialsearches/WhiteMaterialDominance.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(WhiteMaterialDominance, LineScores)
{
    // Rook a1: b1 to g1 count 1 each, the own king on h1 0 and ends the ray; a2 to a8 count 1 each.
    TFenBoard open("7k/8/8/8/8/8/8/R6K w - -");
    EXPECT_EQ(ScoreWhiteStraightLines(*open, 0, 0), 6 + 0 + 7);
    // Rook g1: f1 to b1, then the own king a1 (0); h1; g2 to g6, and g7 and g8 next to the king count 2.
    TFenBoard nextTo("7k/8/8/8/8/8/8/K5R1 w - -");
    EXPECT_EQ(ScoreWhiteStraightLines(*nextTo, 6, 0), 5 + 0 + 1 + 5 + 2 + 2);
    // Rook h1 on the king's file: h7 next to it counts 2, the king's own square ends the ray and counts 1.
    TFenBoard onLine("7k/8/8/8/8/8/8/K6R b - -", 8);
    EXPECT_EQ(ScoreWhiteStraightLines(*onLine, 7, 0), 6 + 0 + 5 + 2 + 1);
    // A black bishop on a1 scores the long diagonal up to the king: g7 next to it counts 2, h8 its own king 0.
    TFenBoard black("7k/8/8/8/8/8/8/b6K w - -");
    EXPECT_EQ(ScoreBlackDiagonalLines(*black, 0, 0), 5 + 2 + 0);
}

TEST(WhiteMaterialDominance, DominanceRules)
{
    const struct { const char* Fen; bool Expected; const char* What; } kCases[] = {
        {"7k/8/8/8/8/8/8/KRRR4 w - -", true, "three rooks, no black heavy figure"},
        {"7k/8/8/8/8/8/8/KRR5 w - -", false, "two officers never dominate by the ratio"},
        {"6rk/8/8/8/8/8/8/KRRR4 w - -", false, "a black rook: the scores decide"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsWhiteMaterialDominant(*b), c.Expected) << c.What;
    }
}

TEST(WhiteMaterialDominance, BlackKingAboveAWhitePawnAddsNothing)
{
    TFenBoard b("7k/7P/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(ScoreBlackFigureActivity(*b), 0);
    TFenBoard free("7k/8/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(ScoreBlackFigureActivity(*free), 3);
}

TEST(WhiteMaterialDominance, MateInThreeWithoutThePromotionPawn)
{
    TFenBoard two("7k/8/8/8/8/8/pp6/K5Q1 w - -", 15);
    EXPECT_FALSE(HasWhiteMateInThreeWithoutPromotionPawn(*two)) << "two pawns one step from promotion";
    TFenBoard shallow("7k/8/8/8/8/8/p7/4K1Q1 w - -", 13);
    EXPECT_FALSE(HasWhiteMateInThreeWithoutPromotionPawn(*shallow)) << "fewer than 14 plies";
    TFenBoard b("7k/8/8/8/8/8/p7/4K1Q1 w - -", 15);
    const TChessboard before = *b;
    HasWhiteMateInThreeWithoutPromotionPawn(*b);
    EXPECT_EQ(std::memcmp(before.Fields, b->Fields, 64), 0);
    EXPECT_EQ(b->BlackPawns, before.BlackPawns);
    EXPECT_EQ(b->Heur, before.Heur);
}

} // namespace
