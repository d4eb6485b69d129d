// The board tests of the relaxation and its operations on the SH_DONTLETFIGUREUNBLOCK list.
#include <gtest/gtest.h>

#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TBoard {
    explicit TBoard(const char* fen)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    void List(std::initializer_list<const char*> squares)
    {
        D().UnblockCount = 0;
        for (const char* s : squares) {
            D().UnblockCurrentFields[D().UnblockCount] = Sq(s);
            B().DontLetFigureUnblock[D().UnblockCount] = Sq(s);
            ++D().UnblockCount;
        }
    }
    std::vector<u8> Listed() { return {D().UnblockCurrentFields, D().UnblockCurrentFields + D().UnblockCount}; }
    TSearchProblem p;
};

TEST(RelaxationPositionTests, FreeFieldsOfTheSecondRing)
{
    // A king in the corner has five squares at distance two (c8, c7, c6, b6, a6).
    EXPECT_EQ(CountFreeFieldsInBlackKingSecondRing(TBoard("k7/8/8/8/8/8/8/7K w - - 0 1").B()), 5);
    EXPECT_EQ(CountFreeFieldsInBlackKingSecondRing(TBoard("k7/8/8/8/8/8/8/2R4K w - - 0 1").B()), 2);  // the c-file taken
    EXPECT_EQ(CountFreeFieldsInBlackKingSecondRing(TBoard("k7/8/1n6/8/8/8/8/7K w - - 0 1").B()), 4);  // b6 holds a black figure
}

TEST(RelaxationPositionTests, DropMinorFigures)
{
    TBoard t("k2q4/8/3n4/8/8/3r4/8/7K w - - 0 1");
    t.List({"d3", "d6", "d8"});  // rook, knight, queen
    EXPECT_TRUE(DropMinorFiguresFromUnblockList(t.B()));
    EXPECT_EQ(t.Listed(), (std::vector<u8>{Sq("d3"), Sq("d8")}));
    EXPECT_EQ(t.B().DontLetFigureUnblock[0], Sq("d3"));
    EXPECT_EQ(t.B().DontLetFigureUnblock[1], Sq("d8"));
    EXPECT_EQ(t.B().DontLetFigureUnblock[2], 255);
    EXPECT_EQ(t.D().UnblockSavedCount, 3);

    TBoard u("k2q4/8/3n4/8/8/3r4/8/7K w - - 0 1");
    u.List({"d8", "d3"});  // queen and rook only
    EXPECT_FALSE(DropMinorFiguresFromUnblockList(u.B()));
    EXPECT_EQ(u.Listed(), (std::vector<u8>{Sq("d8"), Sq("d3")}));
    u.List({"d8", "d6"});  // no minor figure without the queen counts
    u.B().Problem->ContinuationAnalysisActive = 1;
    EXPECT_FALSE(DropMinorFiguresFromUnblockList(u.B()));
}

TEST(RelaxationPositionTests, ReleaseFigures)
{
    TBoard t("k2q4/8/3n4/8/8/3r4/8/7K w - - 0 1");
    t.List({"d3", "d6", "d8"});
    t.D().UnblockReleaseFields[0] = Sq("d3");
    t.D().UnblockReleaseCount = 1;
    EXPECT_TRUE(ReleaseFiguresFromUnblockList(t.B()));
    EXPECT_EQ(t.Listed(), (std::vector<u8>{Sq("d8"), Sq("d6")}));  // the last entry moved into the gap
    EXPECT_EQ(t.D().UnblockReleaseCount, 0);
    EXPECT_EQ(t.D().UnblockSavedCount, 3);
    // Removing the last entries: false (the relaxation then drops the heuristic).
    t.D().UnblockReleaseFields[0] = Sq("d6");
    t.D().UnblockReleaseFields[1] = Sq("d8");
    t.D().UnblockReleaseCount = 2;
    EXPECT_FALSE(ReleaseFiguresFromUnblockList(t.B()));
    EXPECT_EQ(t.D().UnblockCount, 0);
    EXPECT_FALSE(ReleaseFiguresFromUnblockList(t.B()));
}

TEST(RelaxationPositionTests, RookAndQueenSquares)
{
    // The rook on the file next to a king on the edge rank aims at the king's own rank.
    EXPECT_TRUE(TestWhiteRookAndQueenSquares(TBoard("4k3/8/8/8/8/8/8/3R2K1 w - - 0 1").B()));
    EXPECT_FALSE(TestWhiteRookAndQueenSquares(TBoard("4k3/8/8/3P4/8/8/8/3R2K1 w - - 0 1").B()));  // blocked
    EXPECT_FALSE(TestWhiteRookAndQueenSquares(TBoard("4k3/8/8/8/b7/8/8/3R2K1 w - - 0 1").B()));   // d1 attacked
    EXPECT_FALSE(TestWhiteRookAndQueenSquares(TBoard("8/8/8/4k3/8/8/Q7/6K1 w - - 0 1").B()));  // on no next line
    EXPECT_TRUE(TestWhiteRookAndQueenSquares(TBoard("7k/Q7/8/8/8/8/8/6K1 w - - 0 1").B()));  // along the rank
    EXPECT_EQ(CountWhiteFiguresNearBlackKing<4>(TBoard("7k/8/8/8/3N4/8/8/K7 w - - 0 1").B()), 1);
    EXPECT_EQ(CountWhiteFiguresNearBlackKing<4>(TBoard("7k/8/8/8/8/2N5/8/K7 w - - 0 1").B()), 0);
}

TEST(RelaxationPositionTests, LoneQueenAgainstBlockedFigures)
{
    TBoard t("k7/p7/r7/8/8/8/8/1Q5K w - - 0 1");
    t.D().BlockedBlackOfficersAtRoot = 1;
    EXPECT_TRUE(IsLoneQueenAgainstBlockedFigures(t.B()));
    t.D().BlockedBlackOfficersAtRoot = 0;
    EXPECT_FALSE(IsLoneQueenAgainstBlockedFigures(t.B()));
    TBoard u("k7/p7/r7/8/8/8/8/1Q3N1K w - - 0 1");
    u.D().BlockedBlackOfficersAtRoot = 1;
    EXPECT_FALSE(IsLoneQueenAgainstBlockedFigures(u.B()));
}

TEST(RelaxationPositionTests, MateThreats)
{
    EXPECT_TRUE(HasWhiteMoveWithMateThreat(TBoard("k7/8/1K6/8/8/8/8/7R w - - 0 1").B()));
    EXPECT_FALSE(HasWhiteMoveWithMateThreat(TBoard("k7/8/8/8/8/8/8/K6N w - - 0 1").B()));
}

TEST(RelaxationPositionTests, SafeMovesOfAWhiteFigure)
{
    // The rook a1: a2 to a8 and b1 to f1, all safe; with a black knight on c6, a5 and a7 are not.
    TBoard lone("7k/8/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(CountSafeMovesOfWhiteFigure(lone.B(), Sq("a1")), 12);
    TBoard knight("7k/8/2n5/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(CountSafeMovesOfWhiteFigure(knight.B(), Sq("a1")), 10);
    // The knight in front of the rook on the black king's file: each of its jumps uncovers a check.
    TBoard battery("4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(CountSafeMovesOfWhiteFigure(battery.B(), Sq("e4")), 8);
    // The white king steps only off the line of a slider behind it, and only when that uncovers a check.
    TBoard king("4k3/8/8/8/4K3/8/8/4R3 w - - 0 1");
    EXPECT_EQ(CountSafeMovesOfWhiteFigure(king.B(), Sq("e4")), 6);  // d3 d5 f3 f5 d4 f4; not e3 or e5
    TBoard plain("4k3/8/8/8/2K5/8/8/7R w - - 0 1");
    EXPECT_EQ(CountSafeMovesOfWhiteFigure(plain.B(), Sq("c4")), 0);
}

// The count of mobile white figures: with White in check, after the king's first legal step; with Black to
// move and in check, where no pass is possible, 0 at once (it never looks at the unchanged position again).
TEST(RelaxationPositionTests, MobileWhiteFigures)
{
    EXPECT_EQ(CountMobileWhiteFiguresAfterKingStep(TBoard("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1").B()), 2u);
    EXPECT_EQ(CountMobileWhiteFigures(TBoard("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1").B()), 1u);
    EXPECT_EQ(CountMobileWhiteFiguresAfterKingStep(TBoard("k7/8/8/8/8/8/8/R5K1 b - - 0 1").B()), 0u);
    EXPECT_EQ(CountMobileWhiteFiguresAfterKingStep(TBoard("k7/8/8/8/8/8/8/1R4K1 b - - 0 1").B()), 2u);
    EXPECT_EQ(CountMobileWhiteFiguresAfterKingStep(TBoard("k7/8/8/8/8/8/8/1R4K1 w - - 0 1").B()), 2u);
}

} // namespace
