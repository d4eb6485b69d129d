// Safe-check counts against plain play, and tables of the king steps, the discovered-check steps,
// the approach cost and the mate in four after a pass.
#include <set>

#include "search/kingwalks/WhiteKingProbes.h"
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(SafeWhiteChecks, CountAgainstPlainPlay)
{
    std::mt19937 random(2180);
    const char* materials[] = {"QR", "RBN", "QNp", "RRpp", "BNpb", "QRbn", "RBnp"};
    int counted = 0;
    for (const char* men : materials)
        for (int i = 0; i < 120; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            int plain = 0;
            bool queenDiscovered = false;
            for (const TMove& m : ListLegalMoves(b)) {
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                if (!MakeMoveAsChess(b, *child, m) || child->BlackKingChecker < 0) continue;
                TChessboard lifted = b;
                lifted.Fields[m.From] = EMPTY;
                if (IsAttackedByBlackByGenerators(lifted, m.To)) continue;
                // The generators list no queen move that checks only by what it uncovers.
                if (b.Fields[m.From] == WQUEEN && child->BlackKingChecker != m.To) queenDiscovered = true;
                ++plain;
            }
            const u8 count = CountSafeWhiteChecks(b);
            counted += count;
            bool any = false;
            for (int sq = 0; sq < 64; ++sq) any = any || HasWhiteFigureSafeCheck(b, (u8)sq);
            EXPECT_EQ(count != 0, any) << FieldsText(b);
            if (queenDiscovered) {
                EXPECT_LE(count, plain) << FieldsText(b);
            } else {
                EXPECT_EQ(count, plain) << FieldsText(b);
            }
        }
    EXPECT_GT(counted, 200);
}

TEST(WhiteKingProbes, KingStepsOutOfTheWay)
{
    // Not on the square: nothing moves.
    TFenBoard away("7k/8/8/8/8/8/8/K7 w - -", 3);
    const TChessboard before = *away;
    EXPECT_TRUE(StepWhiteKingOffField(*away, Sq("d4") % 8, Sq("d4") / 8));
    EXPECT_EQ(0, memcmp(&before, &*away, sizeof before));
    // Next to e4: the king steps to its first safe empty neighbour two squares from it.
    TFenBoard near("7k/8/8/8/3K4/8/8/8 w - -", 3);
    EXPECT_TRUE(StepWhiteKingAwayFromField(*near, 4, 3));
    EXPECT_EQ(near->Fields[Sq("d4")], EMPTY);
    EXPECT_EQ(near->WhiteKingSquare(), Sq("c3"));
    EXPECT_EQ(near->Fields[Sq("c3")], WKING);
    // Hemmed in: every neighbour is taken or attacked, the king stays and the answer is false.
    TFenBoard boxed("k7/8/8/8/8/8/1r6/K7 w - -", 3);
    const TChessboard boxedBefore = *boxed;
    EXPECT_FALSE(StepWhiteKingOffField(*boxed, 0, 0));
    EXPECT_EQ(0, memcmp(&boxedBefore, &*boxed, sizeof boxedBefore));
}

TEST(WhiteKingProbes, DiscoveredCheckSteps)
{
    // King d4 between the bishop on b2 and the king on g7: steps off the diagonal, not onto
    // squares Black attacks (the rook on the 5th rank) or holding a white figure (e3).
    TFenBoard diagonal("8/6k1/8/r7/3K4/4P3/1B6/8 w - -", 3);
    TFieldList<23> list;
    ListWhiteKingDiscoveredCheckSteps(*diagonal, list);
    std::set<int> got(list.Fields, list.Fields + list.Count);
    EXPECT_EQ(got, (std::set<int>{Sq("c4"), Sq("d3"), Sq("e4")}));
    // A rook behind on a file is not the pattern.
    TFenBoard file("3k4/8/8/8/3K4/8/8/3R4 w - -", 3);
    TFieldList<23> none;
    EXPECT_EQ(ListWhiteKingDiscoveredCheckSteps(*file, none), 0);
}

TEST(WhiteKingProbes, ApproachCostAndMateAfterPass)
{
    TFenBoard board("6k1/8/8/4p3/8/8/8/K7 w - -", 3);
    EXPECT_EQ(RateApproachToBlackKing(*board, 4, 5), 0);  // e6, two squares from g8
    // c4, more than a file from g8: the path from e4 along the rank (e4, d4) is empty.
    EXPECT_EQ(RateApproachToBlackKing(*board, 2, 3), 0);
    // h4 lies within a file of g8: the path from (h, 6) down to h4 crosses its start h6 and h5.
    TFenBoard blocked("6k1/8/6pp/7p/8/8/8/K7 w - -", 3);
    EXPECT_EQ(RateApproachToBlackKing(*blocked, 7, 3), 1 + 8);  // h6 undefended (the start counts), h5 defended by g6
    TFenBoard pass("6k1/5ppp/8/8/8/8/8/R5K1 b - -", 8);
    EXPECT_TRUE(HasWhiteMateInFourAfterBlackPass(*pass));
    TFenBoard noMate("6k1/8/8/8/8/8/8/6K1 b - -", 8);
    EXPECT_FALSE(HasWhiteMateInFourAfterBlackPass(*noMate));
}

} // namespace
