// Material-gain searches: Black's capture threat against plain play; tables of the look-ahead's rules
// (the leaf test at depth one, a Black reply that ends White's mating chances, stalemate and mate in
// the look-ahead, the members' success tests) and of the promotion gain.
#include <cstring>

#include "core/PlyStack.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/support/RandomPositions.h"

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

// Black's last ply of the material-gain search made move by move, as a plain loop: every listed move is
// made, and one that reaches the threshold succeeds unless White wins back as much or mates at once. Only
// for boards without a white pawn on the seventh rank (no white promotion answer to weigh).
u8 PlainBlackLastPly(TChessboard& b, i16 threshold, i16 balance, TMove* listed)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = b.BlackKingChecker >= 0 ? b.GenerateBlackCheckEvasions(moves) : GenerateFullBlackMoveList(b, moves);
    u8 listedCount = 0;
    bool made = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 r = child.MakeBlackMove(&m, false);
        if (r == 0) continue;
        made = true;
        if (r < 0) {
            if (listed) listed[0] = moves[i];
            return 1;
        }
        int gain = b.Fields[moves[i].To] == EMPTY && (b.Fields[moves[i].From] & 31) == FT_PAWN &&
                           SquareFile(moves[i].From) != SquareFile(moves[i].To)
                       ? 1
                       : FigureValueByType[b.Fields[moves[i].To] & 31];
        if (moves[i].PromotionType() != 0) gain += FigureValueByType[moves[i].PromotionType()] - 2;
        if (!(balance + gain >= threshold && balance + gain - GetBestWhiteCaptureValue(child) >= threshold &&
              !HasWhiteMateInOneWithMakeMove(child)))
            continue;
        if (!listed) return 1;
        listed[listedCount++] = moves[i];
    }
    if (made) return listedCount;
    return b.BlackKingChecker < 0 ? 1 : 0;
}

// The last Black ply, which passes over quiet officer moves that cannot reach the threshold, against the
// plain loop on seeded positions: the same answer and listed moves, and the same child slot and repetition
// word left behind.
TEST(MaterialGain, BlackLastPlyLeavesWhatThePlainPlyLeaves)
{
    std::mt19937 random(6203);
    const char* materials[] = {"Nrbnq", "Rbbnp", "Brnnpp", "QNrqb", "Nrrbbn", "RBnqpp", "R", "N", "BN", "RP", "P", "BP"};
    int positions = 0, passedOver = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            bool promoting = false;
            for (int sq = 48; sq < 56; ++sq) promoting |= b.Fields[sq] == WPAWN;
            if (promoting) continue;
            ++positions;
            TSearchStateData& d = b.PlyStack->SearchState.Data;
            TChessboard* slot = b.PlyStack->ChildSlot(b.PliesLeft);
            for (int threshold : {0, 1, 3, 5})
                for (int balance : {0, -2})
                    for (bool listing : {false, true}) {
                        auto run = [&](bool plain, TChessboard& left, u16& word, TMove* listed) {
                            d.PerPlyWord[b.PliesLeft - 1] = 0x5a5a;
                            std::memset(slot, 0x33, sizeof *slot);
                            const u8 answer = plain ? PlainBlackLastPly(b, (i16)threshold, (i16)balance, listed)
                                                    : SearchBlackMaterialGain(b, 1, (i16)threshold, (i16)balance, listed);
                            left = *slot;
                            word = d.PerPlyWord[b.PliesLeft - 1];
                            return answer;
                        };
                        TChessboard plainSlot, slotLeft;
                        u16 plainWord = 0, wordLeft = 0;
                        TMove plainListed[MaxMovesPerPosition] = {}, listedLeft[MaxMovesPerPosition] = {};
                        const u8 plain = run(true, plainSlot, plainWord, listing ? plainListed : nullptr);
                        const u8 searched = run(false, slotLeft, wordLeft, listing ? listedLeft : nullptr);
                        const std::string where = FieldsText(b) + " threshold " + std::to_string(threshold) +
                                                  " balance " + std::to_string(balance);
                        EXPECT_EQ(plain, searched) << where;
                        EXPECT_EQ(std::memcmp(&plainSlot, &slotLeft, sizeof plainSlot), 0) << where;
                        EXPECT_EQ(plainWord, wordLeft) << where;
                        if (listing)
                            for (int k = 0; k < plain; ++k) EXPECT_EQ(plainListed[k].SortKey, listedLeft[k].SortKey) << where;
                        passedOver += balance < threshold;
                    }
        }
    EXPECT_GT(positions, 1000);
    EXPECT_GT(passedOver, 1000);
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
