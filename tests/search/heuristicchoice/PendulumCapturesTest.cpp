// The pendulum figure as the sea-snake move generator sees it: who may take it, whether it reaches the
// white king, and whether its approachable field is free of Black without it.
#include <gtest/gtest.h>

#include "core/PlyStack.h"
#include "search/seasnake/PendulumCaptures.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TPendulumBoard {
    TSearchProblem P;
    TPendulumBoard(const char* fen, const char* field2, const char* field1, u8 figure)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, 5, error)) << fen << ": [" << error << "]";
        TSeaSnakeRecord& r = P.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq(field2);
        r.PendulumField1 = Sq(field1);
        r.PendulumFigure = figure;
    }
    TChessboard& B() { return P.Root(); }
};

TEST(PendulumCaptures, WhoMayTakeThePendulum)
{
    struct TCase {
        const char* Fen;
        const char* Attacker;
        bool Takes;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/3b4/2K5/8/8/8/8/8 w - -", "c6", false, "the black king beside the pendulum, even for the white king"},
        {"6k1/3b4/2K5/8/8/8/8/8 w - -", "c6", true, "the white king takes an unguarded pendulum"},
        {"2k5/8/2n5/4b3/8/2R5/2b5/K7 w - -", "c3", true, "a pinned rook on the black king's file with one black figure between"},
        {"2k5/2b5/2n5/4b3/8/2R5/2b5/K7 w - -", "c3", false, "the same rook with two figures between"},
        {"6k1/8/8/8/8/2R5/2b5/K7 w - -", "c3", true, "a free rook"},
    };
    for (const TCase& c : cases) {
        std::string error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << c.Fen << ": [" << error << "]";
        p.State().SeaSnakeRecord = EmptySeaSnakeRecord();
        const int pendulum = p.Root().Fields[Sq("d7")] == BBISHOP ? Sq("d7") : Sq("c2");
        EXPECT_EQ(CanWhiteFigureTakePendulum(p.Root(), pendulum, Sq(c.Attacker)), c.Takes) << c.Why;
    }
}

TEST(PendulumCaptures, CapturesFoundThroughTheParentBoard)
{
    // The bishop left d5 for f7, off its fields and not beside them: the rook's capture is still listed.
    TPendulumBoard t("k7/8/8/3b4/8/8/7K/5R2 b - -", "d5", "e6", BBISHOP);
    TChessboard& child = CopyIntoChildSlot(t.B());
    TMove m{Sq("d5"), Sq("f7"), 0, 0};
    ASSERT_GT(child.MakeBlackMove(&m, false), 0);
    TMove out[32];
    ASSERT_EQ(ListPendulumCaptures(child, out), 1);
    EXPECT_EQ(out[0].From, Sq("f1"));
    EXPECT_EQ(out[0].To, Sq("f7"));
    // On its field it is listed directly.
    TPendulumBoard on("k7/8/8/3b4/8/8/7K/3R4 w - -", "d5", "e6", BBISHOP);
    EXPECT_EQ(ListPendulumCaptures(on.B(), out), 1);
}

// An attacker the attacker list marks as pinned is still asked: the rook pinned on its king's file by the
// pendulum rook takes it along that file.
TEST(PendulumCaptures, APinnedAttackerTakesAlongItsLine)
{
    TPendulumBoard t("7k/8/2r5/8/8/2R5/8/2K5 w - -", "c6", "d6", BROOK);
    TMove out[32];
    ASSERT_EQ(ListPendulumCaptures(t.B(), out), 1);
    EXPECT_EQ(out[0].From, Sq("c3"));
    EXPECT_EQ(out[0].To, Sq("c6"));
}

TEST(PendulumCaptures, ThreatsToTheWhiteKingAndTheApproachableField)
{
    // A bishop on c1 reaches f4 beside the king on g3; it never threatens a king on the other colour.
    TPendulumBoard same("k7/8/8/8/8/6K1/8/2b5 w - -", "c1", "d2", BBISHOP);
    EXPECT_TRUE(CanPendulumFigureThreatenWhiteKing(same.B(), Sq("c1")));
    TPendulumBoard other("k7/8/8/8/4K3/8/8/2b5 w - -", "c1", "d2", BBISHOP);
    EXPECT_FALSE(CanPendulumFigureThreatenWhiteKing(other.B(), Sq("c1")));
    EXPECT_FALSE(CanPendulumFigureThreatenWhiteKing(other.B(), -1));
    // A rook checks through one white figure on the king's line.
    TPendulumBoard rook("k7/8/8/8/r1N1K3/8/8/8 w - -", "a4", "a3", BROOK);
    EXPECT_TRUE(CanPendulumFigureThreatenWhiteKing(rook.B(), Sq("a4")));

    TPendulumBoard free("k7/8/8/3b4/8/8/7K/8 w - -", "d5", "e6", BBISHOP);
    EXPECT_TRUE(IsPendulumField1Unguarded(free.B()));
    TPendulumBoard held("k3r3/8/8/3b4/8/8/7K/8 w - -", "d5", "e6", BBISHOP);
    EXPECT_FALSE(IsPendulumField1Unguarded(held.B()));
    EXPECT_EQ(held.B().Fields[Sq("d5")], BBISHOP);
}

} // namespace
