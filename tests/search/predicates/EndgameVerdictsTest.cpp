// The lone-king verdicts on the positions that show each branch of their rules, and the slow-pawn
// verdict against exhaustive play over random positions.
#include "search/boardtests/LoneKingEndgames.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "search/boardtests/EndgameDrawPredicates.h"

namespace {

struct TVerdictCase {
    const char* Fen;
    int Plies;
    bool Expected;
};

TEST(KingAndPawnVersusKingDraw, Branches)
{
    const TVerdictCase cases[] = {
        {"8/1k6/8/8/8/P7/8/4K3 w - -", 9, true},     // rook pawn, the king in front within one file
        {"8/8/8/8/8/P7/1k6/4K3 w - -", 9, false},    // rook pawn, the king beside it, not ahead
        {"8/8/8/8/8/8/4P3/k3K3 w - -", 9, false},    // a pawn on its second rank is never judged
        {"8/8/4k3/8/4P3/8/8/K7 w - -", 9, true},     // the king two squares in front
        {"8/8/8/4k3/4P3/8/8/K7 w - -", 9, true},     // the king right in front
        {"8/8/8/8/8/8/8/8 w - -", 0, false},         // (placeholder, skipped)
    };
    for (const TVerdictCase& c : cases) {
        if (!c.Plies) continue;
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(IsKingAndPawnVersusKingDraw(*b), c.Expected) << c.Fen;
    }
}

TEST(WrongBishopRookPawnDraw, Branches)
{
    const TVerdictCase cases[] = {
        {"6k1/8/8/7P/8/8/8/K2B4 w - -", 9, true},    // h-pawn, light bishop, the king at the corner
        {"6k1/8/8/7P/8/B7/8/K7 w - -", 9, false},    // the dark bishop controls h8
        {"8/8/8/7P/5k2/1B6/8/K7 w - -", 9, false},   // the king two files away
        {"8/8/8/8/6kP/1B6/8/K7 w - -", 9, false},    // the king beside the pawn, not ahead of it
        {"8/8/6k1/8/8/1B5P/8/K7 w - -", 9, true},    // nearer to g7 than the white king
        {"8/6K1/8/6k1/8/1B5P/8/8 w - -", 9, false},  // the white king holds g7
        {"7k/8/8/8/8/B7/P7/K7 w - -", 9, false},     // an a-pawn with the king on the h-file
    };
    for (const TVerdictCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(IsWrongBishopRookPawnDraw(*b), c.Expected) << c.Fen;
    }
}

TEST(AreWhitePawnsTooSlowToPromote, Branches)
{
    const TVerdictCase cases[] = {
        {"7k/8/8/8/8/8/P7/K7 w - -", 3, true},       // a2 needs five moves, the king far away
        {"8/8/8/8/1k6/8/P7/K7 w - -", 3, false},     // the king comes into the pawn's play
        {"7k/8/8/8/8/8/P7/K7 w - -", 9, false},      // five moves are left: the pawn promotes in time
        {"7k/8/8/4P3/8/8/8/K7 w - -", 3, true},      // e5 needs three moves, two are left
        {"7k/8/8/4P3/8/8/8/K7 w - -", 5, false},     // three are left
        {"7k/8/4P3/8/8/8/8/K7 w - -", 5, false},     // e6 promotes in two
        {"8/8/8/8/8/8/8/K6k w - -", 3, true},        // no pawn at all
    };
    for (const TVerdictCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(AreWhitePawnsTooSlowToPromote(*b), c.Expected) << c.Fen << " plies " << c.Plies;
    }
}

// The verdict lets the search drop the line: it must never be given where White still mates in
// the moves left. White has only king and pawns here, the material the move maker asks it for.
TEST(AreWhitePawnsTooSlowToPromote, NeverWhereExhaustivePlayFindsAMate)
{
    std::mt19937 random(107);
    const char* materials[] = {"P", "PP", "Pp", "PPp", "Ppp", "Pn", "Ppb", "PPpr"};
    int judged = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            const int plies = 1 + 2 * (i % 3);
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
            TChessboard& b = position.Root();
            if (!AreWhitePawnsTooSlowToPromote(b)) continue;
            ++judged;
            const auto roomy = WithPlies(b, plies + 2);
            EXPECT_FALSE(HasMateWithinByPlay(roomy->Root(), (plies + 1) / 2)) << FieldsText(b) << " plies " << plies;
        }
    EXPECT_GT(judged, 100);
}

TEST(IsLightWhiteMaterialUnableToMate, Branches)
{
    const TVerdictCase cases[] = {
        {"7k/7p/8/8/8/8/P7/K5N1 w - -", 9, false},   // in the corner one neighbour is enough to mate against
        {"8/6pk/8/8/8/8/P7/K5N1 w - -", 9, true},    // off the corner one neighbour is not
        {"8/6pk/6p1/8/8/8/P7/K5N1 w - -", 9, false}, // two neighbours
        {"7k/8/8/8/8/8/P7/K7 w - -", 9, true},       // pawns only, the bare king in the corner
        {"7k/8/8/8/8/8/8/K5N1 w - -", 9, false},     // no pawn
        {"7k/8/8/8/8/8/P7/K4RN1 w - -", 9, false},   // a rook
        {"7k/8/8/8/8/8/P7/K4BN1 w - -", 9, false},   // two minor figures
    };
    for (const TVerdictCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(IsLightWhiteMaterialUnableToMate(*b), c.Expected) << c.Fen;
    }
}

TEST(HasWhiteOnlyLightMaterial, Branches)
{
    const TVerdictCase cases[] = {
        {"7k/8/8/8/8/8/P7/K5N1 w - -", 9, true},         // fewer than two figures
        {"7k/p7/8/8/8/8/P7/K4BB1 w - -", 9, true},       // two bishops
        {"7k/8/8/8/8/8/8/K4RN1 w - -", 9, true},         // two figures, no pawn on the board
        {"7k/p7/8/8/8/8/8/K4RN1 w - -", 9, false},       // two figures and a pawn
        {"1rb4k/1n6/8/8/8/8/8/K3BBN1 w - -", 9, true},   // three light figures against three far from the king
        {"7k/8/8/8/8/8/8/K3BBN1 w - -", 9, true},        // three minor figures, nothing else
        {"7k/8/8/8/8/8/8/K1BBNN2 w - -", 9, false},       // four
        {"7k/8/8/8/8/8/8/K3QRN1 w - -", 9, false},       // heavy figures
    };
    for (const TVerdictCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(HasWhiteOnlyLightMaterial(*b), c.Expected) << c.Fen;
    }
}

TEST(AreWhiteFiguresBlockedByBlackPawns, Branches)
{
    const TVerdictCase cases[] = {
        {"7k/8/8/2b5/3p4/3B4/8/Q6K w - -", 9, false},     // the king is a unit too and stands free
        {"8/k6n/5b2/4p1p1/3p2K1/3B4/8/1Q6 w - -", 9, true}, // d4 held through e5 by the bishop, g5 by the knight
        {"8/k6n/8/4p1p1/3p2K1/3B4/8/1Q6 w - -", 9, false},  // the chain through e5 ends in no figure
        {"k7/8/5b2/6pp/5nKP/8/8/1Q6 w - -", 9, true},       // with a queen the pawn too: h4 under h5, held by the knight
        {"k7/8/5b2/6pp/6KP/8/8/1Q6 w - -", 9, false},       // h5 not held
        {"k7/8/5b2/6pp/6KP/8/8/8 w - -", 9, true},          // without a queen the pawn need not be blocked
    };
    for (const TVerdictCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(AreWhiteFiguresBlockedByBlackPawns(*b), c.Expected) << c.Fen;
    }
    // A pawn with the blocked mark is a pawn too: it holds d4 only through the chain, which ends in no figure.
    TFenBoard marked("8/k6n/8/4p1p1/3p2K1/3B4/8/1Q6 w - -", 9);
    marked->Fields[Sq("e5")] = 0xA2;
    EXPECT_FALSE(AreWhiteFiguresBlockedByBlackPawns(*marked));
}

} // namespace
