// The look-aheads of a white pawn's breakthrough to promotion: tables of hand positions.
#include <cstring>

#include "search/pawnraces/PromotionBreakthrough.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(PromotionBreakthrough, MovesToPromote)
{
    struct TCase {
        const char* Fen;
        u8 Depth;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", 0, 1, "a seventh-rank pawn with an empty, unguarded promotion square"},
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", 1, 1, "the same at depth 1"},
        {"7k/8/8/P7/8/8/8/K7 w - - 0 1", 0, 3, "a fifth-rank pawn runs free: three moves"},
        {"7k/8/1P6/P7/8/8/8/K7 w - - 0 1", 0, 2, "the sixth-rank pawn's run is shorter"},
        {"7k/8/8/P7/8/8/6r1/K7 w - - 0 1", 0, NoBreakthrough, "a black rook forbids the free run"},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0, NoBreakthrough, "no white pawn"},
        {"7k/8/8/8/P7/8/8/K7 w - - 0 1", 0, NoBreakthrough, "pawns below the fifth rank are not examined"},
        {"k7/1Q6/1K6/8/8/8/7P/8 b - - 0 1", 0, 1, "Black is mated: no evasion"},
        {"7k/8/8/P7/8/8/8/K7 b - - 0 1", 0, 3, "Black passes first"},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", 0, NoBreakthrough, "Black to move, White without pawns"},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", 1, 1, "the capture of the rook on b8 promotes"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(TestWhitePromotionBreakthrough(*b, c.Depth), c.Expected) << c.Why;
        EXPECT_EQ(std::memcmp(&*b, &before, sizeof before), 0) << "the board is left as it was: " << c.Why;
    }
}

TEST(PromotionBreakthrough, AfterWhiteKingCapture)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/P7/8/8/1n6/Kb6 w - - 0 1", "b2", NoBreakthrough, "two black officers"},
        {"7k/8/8/P7/8/8/1n6/K7 w - - 0 1", "b2", 3, "the king takes the last officer and the pawn runs"},
        {"7k/8/8/P7/8/2p5/1n6/K7 w - - 0 1", "b2", NoBreakthrough, "the knight is defended"},
        {"7k/8/8/P7/8/8/8/K1n5 w - - 0 1", "c1", NoBreakthrough, "the king does not stand next to the square"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(TestPromotionAfterWhiteKingCapture(*b, Sq(c.Field)), c.Expected) << c.Why;
    }
}

TEST(PromotionBreakthrough, WinningPromotionFinalStep)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/P7/K7 w - - 0 1", true, "the black king is outside the pawn's square"},
        {"7k/8/8/N7/8/8/P7/K7 w - - 0 1", true, "a white figure in front of the pawn does not block it"},
        {"7k/8/8/1p6/8/8/P7/K7 w - - 0 1", false, "a black pawn ahead on a neighbouring file does"},
        {"8/8/8/8/1k6/8/P7/K7 w - - 0 1", false, "the black king is inside the square"},
        {"7k/8/8/8/8/8/P7/K5n1 w - - 0 1", false, "Black keeps an officer"},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", false, "no white pawn"},
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", true, "a safe promotion at once"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasWhiteWinningPromotion(*b), c.Expected) << c.Why;
    }
}

// The seventh-rank rule for one pawn: the d-pawn, pinned to its king along the file, may not take the knight
// on e8 though the f-pawn backs the capture; the f-pawn pushes to f8, which Black does not hold.
TEST(PromotionBreakthrough, SeventhRankRuleForOnePawn)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Passes;
        const char* Why;
    } cases[] = {
        {"3rn3/3P1P2/8/k7/8/8/8/3K4 w - - 0 1", "d7", false, "pinned: the backed capture on e8 is no move"},
        {"3rn3/3P1P2/8/k7/8/8/8/3K4 w - - 0 1", "f7", true, "a push onto a field Black does not hold"},
        {"3rn3/3P1P2/8/k7/8/8/8/3K4 w - - 0 1", "e8", false, "no white pawn there"},
        {"3rn3/3P1P2/8/k7/8/8/8/3K4 w - - 0 1", "d1", false, "off the seventh rank"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(PassesSeventhRankPromotionTest(*b, Sq(c.Pawn)), c.Passes) << c.Why;
    }
}

TEST(PromotionBreakthrough, FieldStaysTakeable)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/7b/8/8/4N3/8/8/7K w - - 0 1", "e4", true, "no White move shuts the bishop's diagonal"},
        {"7k/7b/8/8/4N3/8/8/5R1K w - - 0 1", "e4", false, "the rook can step between on f5"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoAllWhiteMovesLeaveFieldTakeable(*b, Sq(c.Field)), c.Expected) << c.Why;
    }
}

TEST(PromotionBreakthrough, ForcedPromotionAfterCapture)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"r6k/2P5/8/3n4/8/8/8/3R3K w - - 0 1", "d5", true, "Black cannot take back on d5"},
        {"7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", "d5", false, "no seventh-rank pawn"},
        {"1r5k/2P5/8/3n4/8/8/8/K7 w - - 0 1", "d5", false, "no White capture on d5"},
        {"r6k/2P5/4b3/3n4/8/8/8/3R3K w - - 0 1", "d5", false, "the bishop takes back and the rook still guards c8"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanWhiteForcePromotionAfterMove(*b, Sq(c.Field)), c.Expected) << c.Why;
    }
}

// The white pawn has reached c7, its neighbour on b7 covers c8 and nothing else of White's can take
// there: Black stops the pawn when a black bishop or queen attacks b7, the queen along a file or rank too.
TEST(PromotionBreakthrough, AdvancedPawnStoppedByAttackOnCoveringPawn)
{
    const struct {
        const char* Fen;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"8/1PP5/8/7k/8/6K1/1q6/8 b - - 0 1", 1, "the queen on b2 attacks b7 up the file"},
        {"8/qPP5/8/7k/8/6K1/8/8 b - - 0 1", 1, "the queen on a7 attacks b7 along the rank"},
        {"8/1PP5/b7/7k/8/6K1/8/8 b - - 0 1", 1, "the bishop on a6 attacks b7 on the diagonal"},
        {"8/1PP5/8/7k/8/6K1/1r6/8 b - - 0 1", 0, "a rook on b2 is no bishop or queen"},
        {"8/1PP5/8/7k/8/6K1/8/8 b - - 0 1", 0, "nothing attacks b7"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 2);
        EXPECT_EQ(CanBlackStopAdvancedPawn(*b, Sq("c7")), c.Expected) << c.Why;
    }
}

TEST(PromotionBreakthrough, AdvancedPawnStopsAndForcedPromotion)
{
    // The square ahead of the advanced pawn is taken: stopped.
    TFenBoard blocked("n6k/P7/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(CanBlackStopAdvancedPawn(*blocked, Sq("a7")), 1);
    // No seventh-rank pawn: nothing to force.
    TFenBoard noPawn("7k/8/8/8/8/8/1n6/KR6 w - - 0 1");
    EXPECT_FALSE(CanWhiteForcePromotionAfterMove(*noPawn, Sq("b2")));
}

// A sixth-rank pawn next to the black king on the eighth rank, both fields ahead covered by the knights:
// the promotion wins unless a black unit other than the king bears on one of them once the pawn has moved
// on, such as a rook behind the pawn on its file; a unit pinned to its king counts as well.
TEST(PromotionBreakthrough, SixthRankPawnAndTakerBehindIt)
{
    const struct {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"5k2/8/2NNP3/8/8/8/7r/K7 w - - 0 1", true, "the rook on h2 reaches neither field"},
        {"5k2/8/2NNP3/8/8/8/4r3/K7 w - - 0 1", false, "the rook on e2 takes on e7 once the pawn has moved"},
        {"R2b1k2/8/2NNP3/8/8/8/8/K7 w - - 0 1", false, "the bishop on d8 bears on e7, though the rook on a8 pins it"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(HasWhiteWinningPromotion(*b), c.Expected) << c.Why;
        EXPECT_EQ(std::memcmp(&*b, &before, sizeof before), 0) << "the board is left as it was: " << c.Why;
    }
}

}  // namespace
