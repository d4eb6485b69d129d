// Short mate and material look-aheads: hand positions at the rules' edges, and on seeded positions every
// "mate" they report confirmed by plain exhaustive play.
#include <random>

#include "search/quickmates/ShortMateLookAheads.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/RandomPositions.h"
#include "tests/support/TestBoards.h"

namespace {

// The second board argument is the plies left: odd (5) where White is to move, even (6) where
// Black is.
TEST(ShortMateLookAheads, HandPositions)
{
    TFenBoard mateAtOnce("7k/8/6K1/8/8/8/8/R7 w - -", 5);
    EXPECT_TRUE(HasWhiteMateInTwoByMoveToField(*mateAtOnce, Sq("a8"))) << "Ra8 mates at once";
    EXPECT_TRUE(HasWhiteMateInTwoByMoveToField(*mateAtOnce, Sq("a3"))) << "Ra3 Kg8 Ra8 mate";
    EXPECT_FALSE(HasWhiteMateInTwoByMoveToField(*mateAtOnce, Sq("g6"))) << "a field White holds";
    EXPECT_FALSE(HasWhiteMateInTwoByMoveToField(*mateAtOnce, Sq("e5"))) << "no white move goes there";

    // The first call passes an empty from-field and gets true before any mate matters; in the
    // second the king a8 is too far from c5 to take there.
    TFenBoard recapture("k7/8/1K6/8/8/8/8/2Q5 w - -", 5);
    EXPECT_TRUE(CanRecaptureAvoidMateInOne(*recapture, Sq("d4"), Sq("d5"), Sq("a8"))) << "no white figure on d4";
    EXPECT_FALSE(CanRecaptureAvoidMateInOne(*recapture, Sq("c1"), Sq("c5"), Sq("a8"))) << "the king cannot take on c5";

    TFenBoard corner("k7/8/1K6/8/8/8/8/7R w - -", 5);
    EXPECT_TRUE(HasWhiteMoveKeepingBlackKingOnEdge(*corner)) << "a7 and b8 are edge fields; b7 stays covered";
    TFenBoard centre("8/8/8/3k4/8/8/8/K6R w - -", 5);
    EXPECT_FALSE(HasWhiteMoveKeepingBlackKingOnEdge(*centre));

    TFenBoard mated("k7/1Q6/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesAllowMateInTwo(*mated)) << "already mated";
    // Black has no legal move here either, but is not in check, so having no replies must not
    // count as mated.
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_FALSE(DoAllBlackRepliesAllowMateInTwo(*stalemate));
    // The white king covers g7 and h7, which leaves Kg8 as the only reply to test.
    TFenBoard squeezed("7k/8/6K1/8/8/8/8/R7 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesAllowMateInTwo(*squeezed)) << "Kg8 Ra8 mate";
}

// A look-ahead that says "mate" is right by plain play, on seeded positions.
TEST(ShortMateLookAheads, MatesConfirmedByPlay)
{
    // Both kinds of position draw from this one generator, so an added draw or material changes
    // the positions after it.
    std::mt19937 random(6166);
    const char* materials[] = {"QR", "RRp", "QBn", "RBNp", "QNr"};
    int mates = 0;
    for (const char* men : materials)
        for (int i = 0; i < 40; ++i) {
            TBenchPosition white;
            ASSERT_TRUE(SetUpRandomPosition(white, random, men, 5));
            TChessboard& w = white.Root();
            for (int field = 0; field < 64; ++field) {
                // Only a reported mate is checked; a missed one passes unnoticed.
                if (!HasWhiteMateInTwoByMoveToField(w, field)) continue;
                ++mates;
                EXPECT_TRUE(HasMateWithinByPlay(w, 2)) << FieldsText(w) << " to " << field;
                // The play check does not depend on the field, so one confirmation per board is
                // enough.
                break;
            }
            TBenchPosition black;
            ASSERT_TRUE(SetUpRandomPosition(black, random, men, 6));
            TChessboard& b = black.Root();
            if (DoAllBlackRepliesAllowMateInTwo(b)) {
                ++mates;
                // With no legal reply everyMated stays true, so any is needed to tell that case
                // apart: it then passes only if Black is in check.
                bool everyMated = true, any = false;
                ForEachLegalMove(b, [&](const TMove&, TChessboard& child) {
                    any = true;
                    if (!HasMateWithinByPlay(child, 2)) everyMated = false;
                });
                EXPECT_TRUE(everyMated && (any || b.BlackKingChecker >= 0)) << FieldsText(b);
            }
        }
    // Without a reported mate, no confirmation above would have run and the test would pass empty.
    EXPECT_GT(mates, 0) << "the sample holds no mate at all";
}

} // namespace
