// White's promotion tests of the move preparation and the promotion-guard and edge predicates: the
// figure-takes-pawn test against Black's legal moves on sampled positions, the rest by tables.
#include <cstring>

#include "search/pawnraces/PromotionForcing.h"
#include "search/shortsearches/PromotionGuards.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/PlainBoards.h"

namespace {

TEST(WhitePromotionAtOnce, PushesCapturesAndChecks)
{
    struct Case {
        const char* fen;
        bool passes;
    };
    const Case cases[] = {
        // g7 with g8 next to the king on h8 and not guarded: no; a knight on e7 guards g8: yes.
        {"7k/6P1/8/8/8/8/8/K7 w - -", false},
        {"7k/4N1P1/8/8/8/8/8/K7 w - -", true},
        // A rook on the 8th rank takes the new queen.
        {"r6k/3P4/8/8/8/8/8/K7 w - -", false},
        // Capture to the left onto a safe square.
        {"2r4k/3P4/8/8/8/8/8/K7 w - -", true},
        // Pinned along the diagonal by the bishop on g4 to the king on a4? the pawn on c6.. (d7, king on
        // a4, bishop on g...): the pawn on d7 pinned on the rank by the rook on h7 cannot push.
        {"7k/K2P3r/8/8/8/8/8/8 w - -", false},
        // b7 and d7 against a rook on c8 guarded once by the bishop on a6: supported capture passes.
        {"2r4k/1P1P4/b7/8/8/8/8/K7 w - -", true},
        // A second black guard of c8 (the knight on e7): no.
        {"2r4k/1P1Pn3/b7/8/8/8/8/K7 w - -", false},
        // White in check by the rook on c8: the b7 pawn takes the checker safely.
        {"2r4k/1P6/8/8/8/8/8/2K5 w - -", true},
        // Double check: nothing passes.
        {"7k/1P6/8/8/8/8/1n6/r1K5 w - -", false},
    };
    for (const Case& c : cases) {
        TChessboard b = PlainBoard(c.fen);
        EXPECT_EQ(c.passes, CanWhitePawnPromoteAtOnce(b)) << c.fen;
    }
}

TEST(WhitePromotionAdvance, SixthRankPawns)
{
    // The e6 pawn steps to e7 with e8 out of reach of the king on a8 while Black has no move left and
    // no check: true. A pawn already on the 7th rank is not this test's business.
    TFenBoard run("k7/1R6/2K1P3/8/8/8/8/8 w - -", 7);
    EXPECT_TRUE(CanWhitePawnAdvanceToPromotion(*run));
    TFenBoard seventh("7k/P7/8/8/8/8/8/K7 w - -", 7);
    EXPECT_FALSE(CanWhitePawnAdvanceToPromotion(*seventh));
    // Black has a free knight move: no.
    TFenBoard knight("k7/1R6/2K1P3/8/8/8/8/7n w - -", 7);
    EXPECT_FALSE(CanWhitePawnAdvanceToPromotion(*knight));
    // One ply left: no.
    TFenBoard last("k7/1R6/2K1P3/8/8/8/8/8 w - -", 1);
    EXPECT_FALSE(CanWhitePawnAdvanceToPromotion(*last));
    // The black king on d8 beside the file: e7 and e8 both guarded by White (the rook on the 7th
    // rank and the bishop on a4? the queen on b5 covers e8) and no black figure: true.
    TFenBoard escort("3k4/R7/4P3/1Q6/8/8/8/K7 w - -", 7);
    EXPECT_TRUE(CanWhitePawnAdvanceToPromotion(*escort));
}

TEST(WhitePromotionForcing, BlackRepliesAndLiftedFigures)
{
    // Black mated: all replies allow promotion (vacuously); stalemate: no. CanWhiteForcePromotion is
    // false in both.
    TFenBoard mated("k7/1Q6/1K6/8/8/8/7P/8 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesAllowWhitePromotion(*mated));
    EXPECT_FALSE(CanWhiteForcePromotion(*mated));
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/7P/8 b - -", 6);
    EXPECT_FALSE(DoAllBlackRepliesAllowWhitePromotion(*stalemate));
    EXPECT_FALSE(CanWhiteForcePromotion(*stalemate));
    // Every king move leaves the g7 pawn a safe promotion.
    TFenBoard queening("k7/6P1/8/8/8/8/8/K7 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesAllowWhitePromotion(*queening));
    // The rook can go to the 8th rank: no.
    TFenBoard rook("k7/6P1/8/8/8/8/r7/7K b - -", 6);
    EXPECT_FALSE(DoAllBlackRepliesAllowWhitePromotion(*rook));

    // Lifting the black rook that screened the king from the queen, White to move: not a legal
    // position; the board is unchanged afterwards.
    TFenBoard screen("k7/r7/8/Q7/8/8/6P1/7K w - -", 7);
    const TChessboard before = *screen;
    EXPECT_FALSE(CanWhiteForcePromotionWithoutFigure(*screen, Sq("a7")));
    EXPECT_EQ(0, std::memcmp(&before, &*screen, sizeof before));
    // Lifting the rook that guards g8: the g7 pawn promotes at once.
    TFenBoard guard("k5r1/6P1/8/8/8/8/8/K7 w - -", 7);
    EXPECT_FALSE(CanWhiteForcePromotion(*guard));
    EXPECT_TRUE(CanWhiteForcePromotionWithoutFigure(*guard, Sq("g8")));
    // Lifting a black checker: White is no longer in check.
    TFenBoard checker("k7/6P1/8/8/8/8/8/r3K3 w - -", 7);
    EXPECT_TRUE(CanWhiteForcePromotionWithoutFigure(*checker, Sq("a1")));
    // In check from the knight on g3, the bishop on d1 screening the rook on a1: lifted, it lets a second
    // check appear, which is no double check the test judges (the b7 pawn would otherwise count as running).
    TFenBoard uncovered("8/1P6/8/4k3/8/6n1/8/r2b3K w - -", 7);
    EXPECT_FALSE(CanWhiteForcePromotionWithoutFigure(*uncovered, Sq("d1")));
    // Lifting the checking knight there leaves the rook screened: no check, and b7-b8 is safe.
    EXPECT_TRUE(CanWhiteForcePromotionWithoutFigure(*uncovered, Sq("g3")));
}

// Black, to move and not in check, takes a white pawn on the 7th rank with the figure on `from`.
bool TakesSeventhRankPawnByPlay(TChessboard& b, int from)
{
    for (const TMove& m : ListLegalMoves(b))
        if (m.From == from && m.To >= 48 && m.To < 56 && b.Fields[m.To] == WPAWN) return true;
    return false;
}

TEST(PromotionGuards, FigureTakesSeventhRankPawnAgreesWithPlay)
{
    std::mt19937 random(6158);
    int takes = 0, compared = 0;
    const char* materials[] = {"PPPrbnq", "PPPPrrbn", "PPRqnb"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 4));
            TChessboard& b = position.Root();
            if (b.BlackKingChecker >= 0) continue;
            for (int sq = 0; sq < 64; ++sq) {
                if (!IsBlackFigure(b.Fields[sq]) || b.Fields[sq] == BPAWN) continue;
                const bool plain = TakesSeventhRankPawnByPlay(b, sq);
                EXPECT_EQ(plain, CanBlackFigureTakeWhitePawnOnSeventh(b, sq)) << FieldsText(b) << " from " << sq;
                takes += plain;
                ++compared;
            }
        }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(takes, 100);
}

// A black figure on the edge beside its king on that edge, pinned along it, still takes the pawn while the
// black king's edge mode is set (the edge figure is free then); without the mode the pin holds.
TEST(PromotionGuards, PinnedEdgeFigureTakesWhileTheEdgeModeIsSet)
{
    const struct {
        const char* Fen;
        const char* Figure;
        u8 EdgeMode;
        bool Takes;
    } cases[] = {
        {"k7/r1P5/8/8/8/8/8/R6K b - -", "a7", 0, false},  // pinned on the a-file
        {"k7/r1P5/8/8/8/8/8/R6K b - -", "a7", 1, true},
        {"k7/r1P5/8/8/8/8/8/R6K b - -", "a7", 2, true},
        {"k7/r1P5/8/8/8/8/8/7K b - -", "a7", 0, true},     // no pinner
    };
    for (const auto& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        b.PositionFlags = (u16)((b.PositionFlags & ~PF_BLACK_KING_EDGE_MASK) | (c.EdgeMode << PF_BLACK_KING_EDGE_SHIFT));
        EXPECT_EQ(CanBlackFigureTakeWhitePawnOnSeventh(b, Sq(c.Figure)), c.Takes) << c.Fen << " mode " << int(c.EdgeMode);
    }
}

TEST(PromotionGuards, GuardingThePromotionSquare)
{
    // The rook on a1 can go to the 8th rank (a8) and guard b8.
    EXPECT_TRUE(CanBlackFigureGuardWhitePromotionField(PlainBoard("7k/1P6/8/8/8/8/8/r5K1 b - -"), Sq("a1")));
    // b8 already guarded by the bishop on e5: the rook is not needed there.
    EXPECT_FALSE(CanBlackFigureGuardWhitePromotionField(PlainBoard("7k/1P6/8/4b3/8/8/8/r5K1 b - -"), Sq("a1")));
    // Promotion square next to the unprotected black king: that pawn is skipped.
    EXPECT_FALSE(CanBlackFigureGuardWhitePromotionField(PlainBoard("2k5/1P6/8/8/8/8/8/r5K1 b - -"), Sq("a1")));
    // A black pawn never counts.
    EXPECT_FALSE(CanBlackFigureGuardWhitePromotionField(PlainBoard("7k/1P6/8/8/8/8/p7/6K1 b - -"), Sq("a2")));
}

// A figure guards the promotion square when it attacks it by its kind: a slider on an open line (behind the
// pawn too, since the push leaves the pawn's square), not pinned off it; a knight or the king next to it; a
// figure on the square itself. Taking the pawn is not enough.
TEST(PromotionGuards, FigureGuardingThePromotionSquare)
{
    struct TCase {
        const char* Fen;
        const char* Figure;
        bool Guards;
        const char* Why;
    } cases[] = {
        {"r6k/1P6/8/8/8/8/8/6K1 b - -", "a8", true, "the rook along the 8th rank"},
        {"7k/1P6/8/8/8/8/7K/1r6 b - -", "b1", true, "the rook behind the pawn"},
        {"7k/1P6/8/3b4/8/8/8/6K1 b - -", "d5", false, "the bishop takes b7 but does not see b8"},
        {"7k/1P6/3b4/8/8/8/8/6K1 b - -", "d6", true, "the bishop on the b8 diagonal"},
        {"8/1P6/R2b3k/8/8/8/8/6K1 b - -", "d6", false, "the same bishop pinned on the 6th rank"},
        {"7k/1P6/n7/8/8/8/8/6K1 b - -", "a6", true, "a knight's jump from b8"},
        {"2k5/1P6/8/8/8/8/8/6K1 b - -", "c8", true, "the king next to b8"},
        {"1r5k/1P6/8/8/8/8/8/6K1 b - -", "b8", true, "the rook on the promotion square"},
        {"7k/1P6/8/8/8/8/p7/6K1 b - -", "a2", false, "a black pawn never counts"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CanBlackFigureGuardPromotionField(PlainBoard(c.Fen), Sq(c.Figure)), c.Guards) << c.Why;
}

TEST(PromotionGuards, BlackKingEdgeClasses)
{
    struct Case {
        const char* fen;
        u8 code;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/k5K1 w - -", 255}, {"8/8/8/8/8/8/8/3k2K1 w - -", 0}, {"8/8/8/3k4/8/8/8/6K1 w - -", 255},
        {"8/8/8/k7/8/8/8/6K1 w - -", 1},   {"8/8/8/7k/8/8/8/K7 w - -", 3},   {"3k4/8/8/8/8/8/8/6K1 w - -", 2},
        {"8/8/8/8/8/8/1k6/6K1 w - -", 255}, {"8/8/8/8/8/1k6/8/6K1 w - -", 1}, {"8/8/8/8/6k1/8/8/K7 w - -", 3},
        {"8/8/8/8/8/8/3k4/6K1 w - -", 0},  {"8/3k4/8/8/8/8/8/6K1 w - -", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, ClassifyBlackKingEdgePosition(PlainBoard(c.fen))) << c.fen;
}

TEST(PromotionGuards, BishopCatchesPawn)
{
    // Black to move, the bishop already on the promotion square's colour target: caught.
    EXPECT_TRUE(CanBlackBishopCatchWhitePawn(PlainBoard("1b5k/8/8/1P6/8/8/8/6K1 b - -"), Sq("b8"), 1, 4));
    // Black to move, the bishop shut in on a1 by its own pawn on b2: not in time. Behind a white pawn
    // instead it takes the pawn and goes on: in time.
    EXPECT_FALSE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/8/1P6/8/8/8/1p6/b5K1 b - -"), Sq("a1"), 1, 5));
    EXPECT_TRUE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/8/1P6/8/8/8/1P6/b5K1 b - -"), Sq("a1"), 1, 5));
    // Pawn on the 6th, White to move, b8 covered by the bishop on e5: caught.
    EXPECT_TRUE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/8/1P6/4b3/8/8/8/K7 w - -"), Sq("e5"), 1, 5));
    // Pawn on the 7th, White to move, the bishop on the promotion diagonal (f4 - b8): caught.
    EXPECT_TRUE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/1P6/8/8/5b2/8/8/K7 w - -"), Sq("f4"), 1, 6));
    // The bishop blocked from b8 by a white piece on d6: not caught.
    EXPECT_FALSE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/1P6/3N4/8/5b2/8/8/K7 w - -"), Sq("f4"), 1, 6));
    // The pawn can take a loose black figure on c8 instead: not caught.
    EXPECT_FALSE(CanBlackBishopCatchWhitePawn(PlainBoard("2n4k/1P6/8/8/5b2/8/8/K7 w - -"), Sq("f4"), 1, 6));
    // The bishop on the pawn's file above it: caught.
    EXPECT_TRUE(CanBlackBishopCatchWhitePawn(PlainBoard("7k/1b6/8/8/1P6/8/8/K7 b - -"), Sq("b7"), 1, 3));
}

} // namespace
