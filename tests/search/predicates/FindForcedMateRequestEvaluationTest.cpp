// The FindForcedMate request of a position: the patterns that settle it early, the material
// comparison that follows, Black's mate in one asked on the colour-swapped board, and the small
// measures of the black king's region and of hampered rooks. Every call leaves the board as it was.
//
// The material measures and the range class come from routines of their own; the rows below either
// end before those are asked or expect only what holds whatever they answer (a range of 1 to 5 once
// the class is asked). Rows marked "class" rely on that.
#include <cstring>
#include <set>

#include "core/PlyStack.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

int WhiteMaterial(const TChessboard& b)
{
    return 9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns;
}
int BlackMaterial(const TChessboard& b)
{
    return 9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns;
}
// The black king's free fields with the king lifted, as the callers hand them in.
u8 LiftedFreeFields(const TChessboard& b)
{
    TChessboard lifted = b;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    return (u8)CountBlackKingFreeFields(lifted);
}

u16 PreEvaluate(TChessboard& b)
{
    TChessboard before = b;
    const u16 code = PreEvaluateFindForcedMateRequest(b, (u16)WhiteMaterial(b), (u16)BlackMaterial(b), LiftedFreeFields(b));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "board changed: " << FieldsText(b);
    return code;
}

u16 Evaluate(TChessboard& b)
{
    TChessboard before = b;
    const u16 request = EvaluateFindForcedMateRequest(b, (i16)WhiteMaterial(b), (i16)BlackMaterial(b), LiftedFreeFields(b));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "board changed: " << FieldsText(b);
    return request;
}

constexpr u16 kClassRange = 0xFFFF;  // expected: a range of 1 to 5 without raise (the class decides)

void ExpectRequest(u16 request, u16 expected, const char* what)
{
    if (expected == kClassRange) {
        EXPECT_GE(request, 1) << what;
        EXPECT_LE(request, 5) << what;
    } else {
        EXPECT_EQ(request, expected) << what;
    }
}

struct TRequestCase {
    const char* Fen;
    u16 Code;     // of the pre-analysis
    u16 Request;  // of the evaluation; kClassRange: 1 to 5
    const char* What;
};

// Positions the pre-analysis settles (and the evaluation turns into a request at once), and positions
// it leaves to the evaluation with a request that follows from its own steps.
TEST(FindForcedMateRequest, PreAnalysisPatterns)
{
    const TRequestCase kCases[] = {
        {"q3k3/8/8/8/8/7N/8/r3K3 w - -", 2, 4,
         "White in check, Black ahead with a queen and a rook"},
        {"4k3/8/3bn3/8/8/8/ppp5/4K1NR w - -", 1, 3,
         "three black pawns on the second rank against two white officers"},
        {"4k3/8/3bn3/8/8/8/ppp5/4K2R b - -", 0, 0,
         "the same pawns against one officer, no white pawn, Black to move: no pawn rule"},
        {"rnb2rkb/ppp2ppp/5n2/8/8/8/PPPPPPPP/RNBQK3 w - -", 1, 3,
         "no free field, four white officers with the queen, no black queen, 26 men"},
        {"rnb2rkq/ppp1pppp/5n2/8/8/8/PPPPPPPP/RNBQK3 w - -", 1, 3,
         "a black queen boxed in beside a king on the edge among seven black men"},
        {"7k/8/8/1bb5/q2n4/n7/8/1Q1RK1BN w - -", 1, 3,
         "cornered king without a black officer within three fields, four white officers"},
        {"7k/8/8/1bb5/q2n4/n7/8/1Q1RK1B1 w - -", 0, 0,
         "the same with three white officers; then too few men"},
        {"7k/8/5n2/1bb5/q7/n7/8/1Q1RK1BN w - -", 0, 0,
         "the same with a black knight within three fields; then too few men"},
        {"k7/8/r6r/3q4/8/8/8/1RB1KBRN w - -", 1, 3,
         "two rooks and three minor figures away from the black king"},
        {"1nb2bn1/p1p2p1p/8/4k3/8/8/R7/2BR2NK w - -", 1, 3,
         "two rooks and two minor figures, one rook cutting the black king off"},
        {"5rkq/5ppp/8/8/8/8/1R6/RNB4K w - -", 1, 3,
         "two rooks and two minor figures against a walled-in king with queen and rook"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(PreEvaluate(*b), c.Code) << c.What;
        ExpectRequest(Evaluate(*b), c.Code ? (u16)(c.Code + 2) : c.Request, c.What);
    }
}

TEST(FindForcedMateRequest, EvaluationSteps)
{
    const TRequestCase kCases[] = {
        {"8/8/4k3/8/8/8/np4Q1/qnb2B1K w - -", 0, 3,
         "queen and bishop against a black king nobody defends, Black half as strong again"},
        {"5n2/8/4k3/8/8/8/1p4Q1/qnb2B1K w - -", 0, 0,
         "the same with a black knight near its king: too few men"},
        {"6nq/8/k7/8/4K3/8/8/3N1R2 w - -", 0, 0,
         "no white bishop and White's material below three quarters of Black's"},
        {"7k/ppp3pp/8/8/2B5/8/8/N1B1K3 w - -", 0, kClassRange,
         "no free field, two bishops and a knight, ten men (class)"},
        {"7k/1pp3pp/8/8/2B5/8/8/N1B1K3 w - -", 0, 0,
         "the same with nine men, White ahead"},
        {"6rk/7p/8/5N2/8/8/PP6/1B2K3 w - -", 0, 2,
         "no free field, no white rook: Black level after White's minor-figure discount, two mobile white pawns"},
        {"6rk/p6p/8/5N2/8/8/PPP5/1B2K3 w - -", 0, 0,
         "the same with three mobile white pawns and Black no stronger"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(PreEvaluate(*b), c.Code) << c.What;
        ExpectRequest(Evaluate(*b), c.Request, c.What);
    }
}

// Black's mate in one, asked on the colour-swapped board, sends the evaluation to the range class
// (a white bishop is on the board); without it White's lead ends the evaluation with 0.
TEST(FindForcedMateRequest, BlackMateInOneByTheMirroredBoard)
{
    const struct { const char* Fen; bool BlackMates; const char* What; } kCases[] = {
        {"1B6/7B/k7/4r3/N7/6pp/8/7K w - -", true, "Re1 mates: the pawns hold g2 and h2 (class)"},
        {"1B6/7B/k7/4r3/N7/6pp/8/7K b - -", true, "the same with Black to move (class)"},
        {"1B6/7B/k7/4r3/N7/6p1/8/7K w - -", false, "without the h3 pawn the king escapes to g2"},
        {"1B6/7B/k7/4r3/N7/6p1/8/7K b - -", false, "the same with Black to move"},
        // White may castle and Black may not: the swapped copy would misread that, so only castling is
        // left out of its test, and Black's Ra1 mate is still seen.
        {"1B6/2B5/k7/r6N/8/6p1/3PPP2/4K2R w K -", true, "Ra1 mates beside White's castling right (class)"},
        {"1B6/2B5/k7/r6N/8/6p1/3PPP2/4K2R b K -", true, "the same with Black to move (class)"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(PreEvaluate(*b), 0) << c.What;
        ExpectRequest(Evaluate(*b), c.BlackMates ? kClassRange : 0, c.What);
    }
}

// A board that lives in a ply-stack slot (as the boards of a search do) is the same after the
// evaluation, though the colour-swapped copy, one ply higher when Black is to move, plays its trial
// moves in that very slot.
TEST(FindForcedMateRequest, BoardInItsPlySlotUnchanged)
{
    for (const char* fen : {"1B6/7B/k7/4r3/N7/6pp/8/7K b - -", "1B6/7B/k7/4r3/N7/6pp/8/7K w - -"}) {
        TFenBoard root(fen);
        TChessboard& slot = *root->PlyStack->ChildSlot((u16)(root->PliesLeft + 1));
        slot = *root;
        ExpectRequest(Evaluate(slot), kClassRange, fen);
    }
}

TEST(FindForcedMateRequest, OccupiedFieldsNearBlackKing)
{
    const struct { const char* Fen; u8 Radius; u8 Expected; } kCases[] = {
        {"8/8/8/3pk3/4P3/8/8/4K3 w - -", 1, 2},
        {"8/8/8/3pk3/4P3/8/8/4K3 w - -", 2, 2},
        {"8/8/2n5/3pk3/4P3/8/8/4K3 w - -", 2, 3},
        {"6nk/6pp/8/8/8/8/8/K7 w - -", 1, 3},
        {"6nk/6pp/5n2/8/8/8/8/K7 w - -", 2, 4},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CountOccupiedFieldsNearBlackKing(*b, c.Radius), c.Expected) << c.Fen << " radius " << (int)c.Radius;
    }
}

TEST(FindForcedMateRequest, BlackKingRegion)
{
    // The rook holds the g-file and the first rank, the king guards the rook: the h-file down to h2.
    {
        TFenBoard b("7k/8/8/8/8/8/8/5KR1 w - -");
        TChessboard before = *b;
        TFieldList<64> region;
        CollectBlackKingRegion(*b, b->BlackKingSquare(), region);
        std::set<int> fields(region.Fields, region.Fields + region.Count);
        EXPECT_EQ(fields, (std::set<int>{Sq("h2"), Sq("h3"), Sq("h4"), Sq("h5"), Sq("h6"), Sq("h7")}));
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0);
    }
    // An open board: every field but the king's own and the white king's four.
    {
        TFenBoard b("8/8/8/4k3/8/8/8/K7 w - -");
        TFieldList<64> region;
        CollectBlackKingRegion(*b, b->BlackKingSquare(), region);
        EXPECT_EQ(region.Count, 59);
        EXPECT_FALSE(region.Contains(Sq("e5")));
        EXPECT_FALSE(region.Contains(Sq("b2")));
        EXPECT_TRUE(region.Contains(Sq("c3")));
    }
    // An undefended white figure is a field the king may take.
    {
        TFenBoard b("7k/8/8/8/8/8/8/K5R1 w - -");
        TFieldList<64> region;
        CollectBlackKingRegion(*b, b->BlackKingSquare(), region);
        EXPECT_TRUE(region.Contains(Sq("g1")));
        EXPECT_TRUE(region.Contains(Sq("f2")));
    }
}

TEST(FindForcedMateRequest, HamperedWhiteRooks)
{
    const struct { const char* Fen; const char* Rook; bool CannotReach; bool Hampered; const char* What; } kCases[] = {
        {"4k3/8/8/8/8/8/P7/RN2K3 w - -", "a1", true, true, "shut in by its own pawn and knight"},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", false, false, "free to go to a7"},
        {"4k3/8/8/8/8/8/8/3RK3 w - -", "d1", false, false, "already on a file next to the king"},
        {"k5b1/8/8/8/8/8/8/4K1NR w - -", "h1", true, true, "its one way in, h7, is taken by the bishop"},
        {"k7/8/8/8/8/8/8/4K1NR w - -", "h1", false, false, "h7 is free"},
        {"rnb2rkb/ppp2ppp/5n2/8/3R4/8/PPPPPPPP/1NBQK3 w - -", "d4", false, true,
         "it reaches h4, but the king sits in a crowd of 26 men"},
        {"rnb2rkb/ppp2ppp/5n2/8/3R4/8/8/2BQK3 w - -", "d4", false, false, "the same crowd with only 17 men"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TChessboard before = *b;
        EXPECT_EQ(CannotWhiteRookReachBlackKingLines(*b, Sq(c.Rook)), c.CannotReach) << c.What;
        EXPECT_EQ(IsWhiteRookHampered(*b, Sq(c.Rook)), c.Hampered) << c.What;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << c.What;
    }
}

} // namespace
