// Material-gain searches: Black's capture threat against plain play; tables of the look-ahead's rules
// (the leaf test at depth one, a Black reply that ends White's mating chances, stalemate and mate in
// the look-ahead, the members' success tests) and of the promotion gain.
#include "search/quickmates/MaterialGainSearches.h"
#include "tests/search/LinePlayTestSupport.h"

namespace {

TEST(MaterialGain, BlackCaptureValueAgainstPlainPlay)
{
    std::mt19937 random(2154);
    const char* materials[] = {"QRBNrb", "QRnpp", "RBNqp", "QBBrn", "RRNNbp"};
    int captures = 0;
    for (const char* men : materials)
        for (int i = 0; i < 100; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            if (b.BlackKingChecker >= 0) continue;
            int plain = 0;
            for (const TMove& m : ListLegalMoves(b)) {
                const u8 code = b.Fields[m.To];
                if (IsWhiteFigure(code) && code != WPAWN) plain = std::max<int>(plain, FigureValueByType[code & 31]);
            }
            captures += plain > 0;
            EXPECT_EQ(GetValueBlackCanCapture(b), plain) << FieldsText(b);
        }
    EXPECT_GT(captures, 100);
}

bool RejectEverything(TChessboard&) { return false; }

TEST(MaterialGain, LeafTestDecidesAtDepthOne)
{
    // Qxa8 wins the rook; at depth one Black's replies are never looked at.
    TFenBoard b("r6k/6pp/8/8/8/8/8/Q6K w - -", 5);
    EXPECT_TRUE(CanWinMaterialWithinDepth(*b, 1, 5, 0));
    EXPECT_FALSE(CanWinMaterialWithinDepth(*b, 1, 6, 0));
    auto& leaf = b->PlyStack->SearchState.Data.MaterialSearchLeafTest;
    leaf = RejectEverything;
    EXPECT_FALSE(CanWinMaterialWithinDepth(*b, 1, 5, 0));
    leaf = nullptr;
    // The depth must name the side to move.
    EXPECT_FALSE(CanWinMaterialWithinDepth(*b, 2, -100, 0));
}

TEST(MaterialGain, BlackNodeRules)
{
    // Rxa1 leaves White a bare king: the move maker reports that White can no longer mate, and the
    // whole Black node fails however low the threshold.
    TFenBoard takes("r6k/8/8/8/8/8/8/Q6K b - -", 6);
    EXPECT_FALSE(CanWinMaterialWithinDepth(*takes, 2, -100, 0));
    TFenBoard safe("r6k/8/8/8/8/8/8/1Q5K b - -", 6);
    EXPECT_TRUE(CanWinMaterialWithinDepth(*safe, 2, -100, 0));
    // Stalemate in the look-ahead is a failure, mate a success.
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_FALSE(CanWinMaterialWithinDepth(*stalemate, 2, -100, 0));
    TFenBoard mate("k7/1Q6/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(CanWinMaterialWithinDepth(*mate, 2, 100, 0));
}

TEST(MaterialGain, MembersSuccessTests)
{
    // Qxa8 takes Black's last officer; with a knight left Black still has one.
    TFenBoard last("r6k/6pp/8/8/8/8/8/Q6K w - -", 5);
    EXPECT_TRUE(CanWinMaterialLeavingBlackWithoutOfficers(*last, 1, 5, 0));
    TFenBoard more("r6k/6pp/8/8/8/8/n7/Q5K1 w - -", 5);
    EXPECT_FALSE(CanWinMaterialLeavingBlackWithoutOfficers(*more, 1, 5, 0));
    // A capture must itself win more than a pawn.
    EXPECT_TRUE(CanWinMaterialByCaptureWithinDepth(*last, 1, 5, 0));
    TFenBoard pawn("7k/p7/8/8/8/8/Q7/7K w - -", 5);
    EXPECT_FALSE(CanWinMaterialByCaptureWithinDepth(*pawn, 1, 1, 0));
    EXPECT_TRUE(CanKeepMaterialGainWithinDepth(*pawn, 1, 1, 0));
    // A balance already won counts: any move keeps it at depth one.
    TFenBoard quiet("7k/8/8/8/8/8/Q7/7K w - -", 5);
    EXPECT_TRUE(CanKeepMaterialGainWithinDepth(*quiet, 1, 3, 3));
    EXPECT_FALSE(CanKeepMaterialGainWithinDepth(*quiet, 1, 3, 2));
}

TEST(MaterialGain, BlackCounterThreats)
{
    // In check, an undefended white pawn next to the black king counts (step one ignores pawns).
    TFenBoard check("8/8/8/8/8/6Pk/8/4K2R b - -", 6);
    EXPECT_EQ(GetValueBlackCanCapture(*check), 1);
    // A checking queen next to the king, undefended: the king takes it.
    TFenBoard queen("7k/6Q1/8/8/8/8/8/K7 b - -", 6);
    EXPECT_EQ(GetValueBlackCanCapture(*queen), 9);
    // Defended by its king it cannot be taken.
    TFenBoard guarded("7k/6Q1/5K2/8/8/8/8/8 b - -", 6);
    EXPECT_EQ(GetValueBlackCanCapture(*guarded), 0);

    // bxa1=Q takes the rook: 8 for the promotion and 5 for the rook; the advance is not rated then.
    TFenBoard capture("7k/8/8/8/8/8/1p6/R5K1 b - -", 6);
    EXPECT_EQ(GetBestBlackPromotionGain(*capture), 13);
    // A plain advance onto a square White does not cover.
    TFenBoard advance("7k/8/8/8/8/8/1p6/6K1 b - -", 6);
    EXPECT_EQ(GetBestBlackPromotionGain(*advance), 8);
    // The promotion square covered and not defended: nothing.
    TFenBoard covered("7k/8/8/8/8/8/1p6/4R1K1 b - -", 6);
    EXPECT_EQ(GetBestBlackPromotionGain(*covered), 0);
    // No black pawn on the second rank.
    TFenBoard none("7k/8/8/8/8/1p6/8/6K1 b - -", 6);
    EXPECT_EQ(GetBestBlackPromotionGain(*none), 0);
}

} // namespace
