// The rook-room and crossed-square counts of the first moves, and the quick check test of White's
// answers to a promotion against the checks the move maker finds on sampled material sets.
#include "search/boardfacts/FirstMoveLineCounts.h"
#include "search/pawnraces/WhiteAnswersToBlackPromotion.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/PlainBoards.h"

namespace {

TEST(WhiteCheckingMove, AgreesWithTheMoveMakerOnSampledMaterials)
{
    std::mt19937 random(6143);
    const char* materials[] = {"QRB", "RRNp", "BBPP", "QNPPp", "RBNPn", "PPPPr", "QRbp"};
    int checks = 0, moves = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 5));
            TChessboard& b = position.Root();
            for (const TMove& m : ListLegalMoves(b)) {
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
                const bool plain = child->BlackKingChecker >= 0;
                EXPECT_EQ(plain, IsCheckByPromotionOrDiscovery(b, m)) << FieldsText(b) << " " << LongAlgebraic(m);
                checks += plain;
                ++moves;
            }
        }
    EXPECT_GT(checks, 300);
    EXPECT_GT(moves, 10000);
}

TEST(PositionSolverLines, RookRoomAndCrossedSquares)
{
    TChessboard empty = BoardFromPlacement("8/8/8/8/8/8/8/8");
    EXPECT_EQ(CountWhiteRookMovesFromField(empty, Sq("a1")), 14);
    // A black man at the end of a line counts, a white one does not.
    TChessboard mixed = BoardFromPlacement("8/8/8/3p4/8/8/3P4/8");
    EXPECT_EQ(CountWhiteRookMovesFromField(mixed, Sq("d4")), 7 + 1 + 1);

    struct Case {
        const char* fen;
        const char* to;
        bool crossed;
        bool interceptsTwo;  // exactly two lines cut (a third still reaches the field)
    };
    const Case cases[] = {
        // Black rooks on one file from both sides: a blocker on d4 shuts both.
        {"3r4/8/8/8/8/8/8/3r4 w - -", "d4", false, false},
        // One file and one rank: true.
        {"3r4/8/8/8/r7/8/8/8 w - -", "d4", true, true},
        // Only one line: false.
        {"3r4/8/8/8/8/8/8/8 w - -", "d4", false, false},
        // A bishop's diagonal and a rook's file: true.
        {"3r4/8/8/8/8/8/8/6b1 w - -", "d4", true, true},
        // Two bishops on one diagonal from both sides: false.
        {"7b/8/8/8/8/8/8/b7 w - -", "d4", false, false},
        // Three lines: crossed, but no interception of two.
        {"3r4/8/8/8/r7/8/8/6b1 w - -", "d4", true, false},
        // A black figure on the target: false.
        {"3r4/8/8/8/r2n4/8/8/8 w - -", "d4", false, false},
        // A knight does not sweep a line.
        {"3n4/8/8/8/n7/8/8/8 w - -", "d4", false, false},
    };
    for (const Case& c : cases) {
        TChessboard b = BoardFromPlacement(std::string(c.fen).substr(0, std::string(c.fen).find(' ')));
        EXPECT_EQ(c.crossed, IsFieldCrossedByBlackLines(b, (u32)Sq(c.to) << 8)) << c.fen;
        EXPECT_EQ(c.interceptsTwo, DoesMoveInterceptTwoBlackLinePieces(b, (u32)Sq(c.to) << 8)) << c.fen;
    }
}

} // namespace
