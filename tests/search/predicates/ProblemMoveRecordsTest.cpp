// The first-move records of the problem as the search nodes read them.
#include "search/quickermate/ProblemMoveRecords.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// Plays Qb1-b7 and Kh8-g8 on stacked boards, then changes only the record filed under the queen
// move, so each changed answer comes from that record.
TEST(ProblemMoveRecords, ListedSquaresOfThePreviousMove)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 8, error)) << error;
    TChessboard& root = p.Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    // Linked after the board assignment, so that the copy cannot replace the link.
    child.Parent = &root;
    TMove queen{Sq("b1"), Sq("b7"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&queen));
    TChessboard& reply = *root.PlyStack->ChildSlot(child.PliesLeft);
    reply = child;
    reply.Parent = &child;
    TMove king{Sq("h8"), Sq("g8"), 0, 0};
    ASSERT_EQ(reply.MakeBlackMove(&king, false), 1);
    EXPECT_FALSE(IsMoveListedForPreviousMove(reply));   // no records

    TFirstMovePositionRecord record;
    // h8 is the square the king has just left, so the reply counts as listed; h7 below is neither
    // end of Kh8-g8.
    record.Fields[0] = Sq("h8");
    record.Count = 1;
    p.Problem.FirstMoveRecords[FirstMoveKey(queen)] = record;
    EXPECT_TRUE(IsMoveListedForPreviousMove(reply));
    p.Problem.FirstMoveRecords[FirstMoveKey(queen)].Fields[0] = Sq("h7");
    EXPECT_FALSE(IsMoveListedForPreviousMove(reply));

    // Below 14 plies the records suggest nothing.
    TMove out[8];
    // Lowered only now, because the child slot above was chosen by this count.
    root.PliesLeft = 13;
    EXPECT_EQ(EvaluateProblemMoveRecords(root, out), 0);
}

} // namespace
