// The safe check of one white figure: the same answer as the safe check of any figure, plain play
// on sampled positions, and the repetition rule on a line played out in the ply stack.
#include "problems/ProblemContext.h"
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(FigureGiveSafeCheck, AnyFigureIsTheWholeBoardsAnswer)
{
    std::mt19937 random(2112);
    const char* materials[] = {"QR", "RBN", "QNp", "RRpp", "BNpb", "QRbn", "RBnp", "PPPr"};
    int safe = 0;
    for (const char* men : materials)
        for (int i = 0; i < 120; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, i % 3 == 0 ? 4 : 3));
            TChessboard& b = position.Root();
            if (!b.IsWhiteToMove() && b.BlackKingChecker >= 0) continue;
            bool any = false;
            for (int sq = 0; sq < 64; ++sq) {
                const bool figure = CanWhiteFigureGiveSafeCheck(b, sq);
                EXPECT_EQ(figure, HasWhiteFigureSafeMoveAfterPass(b, sq)) << FieldsText(b);  // no line behind
                any = any || figure;
            }
            safe += any;
            EXPECT_EQ(any, HasWhiteSafeCheck(b) != 0) << FieldsText(b);
        }
    EXPECT_GT(safe, 100);
}

TEST(FigureGiveSafeCheck, ACheckThatRepeatsTheLineIsDropped)
{
    // Ra7+ Kg8 Ra1 Kh7: Ra7+ again would repeat the position four plies back.
    TProblemContext problem;
    problem.StipulationPlies = 9;
    TFenBoard root("8/7k/8/8/8/8/8/RK6 w - -", 9);
    root->Problem = &problem;
    EXPECT_TRUE(CanWhiteFigureGiveSafeCheck(*root, Sq("a1")));
    const TMove line[] = {{Sq("a1"), Sq("a7"), 0, 0}, {Sq("h7"), Sq("g8"), 0, 0}, {Sq("a7"), Sq("a1"), 0, 0},
                          {Sq("g8"), Sq("h7"), 0, 0}};
    TChessboard* board = &*root;
    for (const TMove& m : line) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(*board, *child, m));
        board = child;
    }
    EXPECT_FALSE(CanWhiteFigureGiveSafeCheck(*board, Sq("a1")));
    EXPECT_EQ(HasWhiteSafeCheck(*board), 0);
    EXPECT_TRUE(HasWhiteFigureSafeMoveAfterPass(*board, Sq("a1")));
    // Beyond the stipulation the earlier position does not count.
    problem.StipulationPlies = 7;
    EXPECT_TRUE(CanWhiteFigureGiveSafeCheck(*board, Sq("a1")));
}

} // namespace
