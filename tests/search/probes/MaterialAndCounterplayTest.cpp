// Promotion gains of both sides and Black's move patterns of the counterplay test, by tables of hand
// positions at the rules' edges.
#include "search/probes/MaterialGainSearch.h"
#include "search/shortsearches/MaterialAndCounterplay.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// One pawn move from its start square to its promotion square, with the verdict expected for it;
// What names the failing row in the test output.
struct TGainCase {
    const char* Fen;
    // Files and ranks count from 0, so 6, 6, 6, 7 is g7-g8 and 0, 1, 0, 0 is a2-a1.
    int Pf, Pr, Tf, Tr;
    // Gain is in pawn units: an unopposed promotion gives 8, a queen's 9 less the pawn's 1. Rows
    // with Found 0 also expect Gain 0.
    u8 Found, Gain;
    const char* What;
};

// Rows one and two differ only in the bishop on c4, rows three and four only in the rook on h1, so
// each pair isolates what one supporter changes.
const TGainCase kWhiteCases[] = {
    {"8/6Pk/8/8/8/8/8/K7 w - -", 6, 6, 6, 7, 0, 0, "g8 next to the black king, nothing but the pawn bears on it"},
    {"8/6Pk/8/8/2B5/8/8/K7 w - -", 6, 6, 6, 7, 1, 8, "a white bishop covers g8"},
    {"k6r/6P1/6n1/8/8/8/8/K6R w - -", 6, 6, 7, 7, 1, 2, "takes the rook; the knight retakes, the rook h1 retakes"},
    {"k6r/6P1/6n1/8/8/8/8/K7 w - -", 6, 6, 7, 7, 0, 0, "takes the rook; the knight retakes for nothing"},
    {"k7/6P1/8/8/8/8/8/K7 w - -", 6, 6, 6, 7, 1, 8, "an unopposed promotion"},
    {"7r/1P6/8/4k3/8/8/K7/8 w - -", 1, 6, 1, 7, 0, 0, "the rook h8 takes the new queen and nothing retakes"},
};

const TGainCase kBlackCases[] = {
    {"7k/8/8/8/8/8/p7/7K b - -", 0, 1, 0, 0, 1, 8, "an unopposed promotion"},
    {"7k/8/8/8/8/8/p7/1R5K b - -", 0, 1, 0, 0, 0, 0, "a white rook covers a1"},
    {"7k/8/8/8/8/8/p7/2K5 b - -", 0, 1, 0, 0, 1, 8, "the white king is not next to a1"},
    {"7k/8/8/8/8/8/pK6/8 b - -", 0, 1, 0, 0, 0, 0, "the white king takes on undefended a1"},
};

TEST(MaterialAndCounterplay, PromotionGains)
{
    for (const TGainCase& c : kWhiteCases) {
        // White is to move at an odd number of plies left, Black at an even one, hence 5 here and
        // 6 for the black table.
        TFenBoard b(c.Fen, 5);
        const TPromotionGain g = EvaluateWhitePawnPromotionGain(*b, c.Pf, c.Pr, c.Tf, c.Tr);
        EXPECT_EQ(g.Found, c.Found) << c.What;
        EXPECT_EQ(g.Gain, c.Gain) << c.What;
    }
    for (const TGainCase& c : kBlackCases) {
        TFenBoard b(c.Fen, 6);
        const TPromotionGain g = EvaluateBlackPawnPromotionGain(*b, c.Pf, c.Pr, c.Tf, c.Tr);
        EXPECT_EQ(g.Found, c.Found) << c.What;
        EXPECT_EQ(g.Gain, c.Gain) << c.What;
    }
}

TEST(MaterialAndCounterplay, BlackMovePatterns)
{
    // With an empty move list, a statement about all black moves holds trivially, so both tests
    // expect true.
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(AreAllBlackMovesLooseHeavyFigureMoves(*stalemate)) << "no legal move";
    EXPECT_TRUE(AreAllBlackMovesPunishable(*stalemate)) << "no legal move";
    // Here the list is not empty: Black has a3-a2 and also Kb8.
    TFenBoard pawn("k7/8/1K6/8/8/p7/8/2Q5 b - -", 6);
    EXPECT_FALSE(AreAllBlackMovesLooseHeavyFigureMoves(*pawn)) << "a pawn move";
    EXPECT_FALSE(AreAllBlackMovesPunishable(*pawn)) << "a pawn move";
}

// White in check takes only what ends the check: the checker, or a figure the king takes beside it.
TEST(MaterialAndCounterplay, BestWhiteCaptureValue)
{
    struct TCase {
        const char* Fen;
        // The highest qualifying capture in pawn units, or 0 when none qualifies. In the third row
        // Nxb2 would take a queen, but the rook on e5 would still give check, so 5 is expected.
        u8 Value;
        const char* What;
    } const cases[] = {
        {"7k/8/8/3p4/n7/8/8/3QK3 w - -", 3, "not in check: the knight the queen takes; pawns do not count"},
        {"7k/8/8/4r3/8/8/1q6/B3K3 w - -", 0, "in check: the queen b2 the bishop could take does not end the check"},
        {"7k/8/8/4r3/8/3N4/1q6/B3K3 w - -", 5, "in check: the knight takes the checking rook"},
        {"7k/8/8/4r3/8/8/1q6/B2nK3 w - -", 3, "in check: the king takes the undefended knight d1"},
        {"7k/8/8/4r3/8/3N4/1q6/B2nK3 w - -", 5, "in check: the rook is worth more than the knight beside the king"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        EXPECT_EQ(GetBestWhiteCaptureValue(*b), c.Value) << c.What;
    }
}

} // namespace
