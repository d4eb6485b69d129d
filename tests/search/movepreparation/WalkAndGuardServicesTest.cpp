// Services of the move preparation and the position tests that measure walks, guards and boxes: king walks to
// pawns, bishop distances from the black king's zone, the guard of a promotion square given up by a black
// move, the black pawn box, the white king's walk steps, the rating of the figures a reply leaves attacked and
// the free square between the white king and one of its figures. Tables of hand positions.
#include <cstring>

#include "core/Types.h"
#include "search/heuristicchoice/KingFigureGaps.h"
#include "search/heuristictests/KingWalkLength.h"
#include "search/heuristictests/PromotionFieldGuards.h"
#include "search/movepreparation/BlackPawnBoxPattern.h"
#include "search/movepreparation/KingWalkSteps.h"
#include "search/movepreparation/KingZoneFieldTests.h"
#include "search/movepreparation/WhiteFigureListRating.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(WalkAndGuardServices, KingWalkLength)
{
    const struct {
        const char* Fen;
        const char* From;
        const char* To;
        int Length;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/7p/4K3 w - - 0 1", "a8", "h2", 6, "the black king's shortest walk to a square next to its pawn"},
        {"k7/8/8/8/8/8/2K4p/1R6 w - - 0 1", "a8", "h2", 255, "the guarded rook holds the b-file: no walk"},
        {"k7/8/8/8/8/8/7p/1R2K3 w - - 0 1", "a8", "h2", 12, "an unguarded rook is taken on the way"},
        {"8/8/8/8/8/8/p7/kp5K w - - 0 1", "a1", "a2", 0, "already next to the pawn"},
        {"4k3/8/8/8/8/8/p7/7K w - - 0 1", "h1", "a2", 6, "the white king walks to the black pawn over squares Black leaves"},
    };
    for (const auto& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        u8 path[64];
        const u8 length = GetKingWalkLengthToField(b, Sq(c.From), Sq(c.To), path);
        EXPECT_EQ(length, c.Length) << c.Why;
        if (length == 255) continue;
        EXPECT_EQ(path[0], Sq(c.From)) << c.Why;
        EXPECT_LE(KingDistance(path[length], Sq(c.To)), 1) << c.Why;
        for (int i = 1; i <= length; ++i) EXPECT_EQ(KingDistance(path[i - 1], path[i]), 1) << c.Why;
    }
}

TEST(WalkAndGuardServices, BishopDistanceFromKingZone)
{
    // d4, next to the king, sees the bishop on a1 along the long diagonal.
    EXPECT_EQ(GetBishopDistanceFromKingZone(PlainBoard("8/8/8/4k3/8/8/8/b6K w - - 0 1"), (i8)Sq("a1"), 255), 1);
    // A white pawn on c3 closes that diagonal: the way round from f4 over c1 and b2 takes three moves.
    EXPECT_EQ(GetBishopDistanceFromKingZone(PlainBoard("8/8/8/4k3/8/2P5/8/b6K w - - 0 1"), (i8)Sq("a1"), 255), 3);
}

TEST(WalkAndGuardServices, BlackMoveAbandonsPromotionSquare)
{
    const struct {
        const char* Fen;
        const char* Move;
        bool Abandons;
        const char* Why;
    } cases[] = {
        {"r7/1P6/8/8/8/7k/8/7K b - - 0 1", "a8a1", true, "the rook leaves the eighth rank"},
        {"r7/1P6/8/8/8/7k/8/7K b - - 0 1", "a8a7", true, "a7 lies on no rook line to b8"},
        {"r7/1P6/8/8/8/7k/8/7K b - - 0 1", "a8c8", false, "still on the eighth rank next to b8"},
        {"8/1P6/2n5/8/8/7k/8/7K b - - 0 1", "c6e5", true, "the knight jumps away from b8"},
        {"8/1P6/2n5/4b3/8/7k/8/7K b - - 0 1", "c6e7", false, "the bishop guards b8 as well"},
        {"8/1P6/8/8/8/7k/8/1n5K b - - 0 1", "b1c3", false, "a knight that never guarded b8"},
    };
    for (const auto& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const TMove m{(u8)Sq(std::string(c.Move, 2).c_str()), (u8)Sq(std::string(c.Move + 2, 2).c_str()), 0, 0};
        EXPECT_EQ(DoesBlackMoveAbandonPromotionField(b, m, Sq("b7")), c.Abandons) << c.Why;
    }
}

TEST(WalkAndGuardServices, BlackPawnBox)
{
    const struct {
        const char* Fen;
        int Expected;
        const char* Why;
    } cases[] = {
        {"8/8/3p1p2/3PkP2/4P3/4K3/8/8 w - - 0 1", 1, "the box round e5"},
        {"8/4p3/3p1p2/3PkP2/4P3/4K3/8/8 w - - 0 1", 0, "a black pawn above the king on its file"},
        {"8/8/3p1p2/3PkP2/4P3/8/4K3/8 w - - 0 1", 0, "the white king three below"},
        {"8/8/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", 1, "the box round b5"},
        {"8/p7/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", 0, "on the b-file a black pawn beside the box can open it"},
    };
    for (const auto& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(IsBlackPawnBoxPattern(b), c.Expected) << c.Why;
    }
}

TEST(WalkAndGuardServices, KingWalkComesBack)
{
    const TChessboard open = PlainBoard("7k/8/8/8/8/8/8/7K w - - 0 1");
    const u8 walk[] = {(u8)Sq("a1"), (u8)Sq("a2"), (u8)Sq("a3"), (u8)Sq("b4")};
    EXPECT_FALSE(IsSquareNearEarlierPathSquare(open, walk, 0, Sq("a2"))) << "no earlier square";
    EXPECT_TRUE(IsSquareNearEarlierPathSquare(open, walk, 3, Sq("b3"))) << "next to a2";
    EXPECT_FALSE(IsSquareNearEarlierPathSquare(open, walk, 3, Sq("d5"))) << "far from the walk";
    // c2 is two steps from a1 and a2 with b1 and b2 between: free, so the walk could have gone there directly.
    EXPECT_TRUE(IsSquareNearEarlierPathSquare(open, walk, 3, Sq("c2")));
    const TChessboard held = PlainBoard("1r5k/8/8/8/8/8/8/7K w - - 0 1");
    EXPECT_FALSE(IsSquareNearEarlierPathSquare(held, walk, 3, Sq("c2"))) << "Black's rook holds b1 and b2";
}

TEST(WalkAndGuardServices, AttackedFiguresAfterAReply)
{
    const u8 flags[1] = {0};
    u8 fields[1] = {(u8)Sq("d5")};
    TChessboard hanging = PlainBoard("4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(RateWhiteFiguresOnFieldList(hanging, 1, fields, flags, false), 3) << "the rook left undefended";
    fields[0] = (u8)Sq("d7");
    TChessboard guarded = PlainBoard("4k3/3r4/8/8/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(RateWhiteFiguresOnFieldList(guarded, 1, fields, flags, false), -3) << "attacked, but the king guards it";
    guarded.LastMove = TMove{(u8)Sq("d7"), (u8)Sq("d7"), 0, 0};
    EXPECT_EQ(RateWhiteFiguresOnFieldList(guarded, 1, fields, flags, false), 0) << "the reply's own square is skipped";
}

TEST(WalkAndGuardServices, FreeSquareBetweenKingAndFigure)
{
    EXPECT_EQ(FindFreeFieldBetweenKingAndFigure(PlainBoard("7k/8/8/8/8/8/5N2/4K3 w - - 0 1"), Sq("e1"), Sq("f2")), Sq("e2"));
    EXPECT_EQ(FindFreeFieldBetweenKingAndFigure(PlainBoard("4r2k/8/8/8/8/8/5N2/4K3 w - - 0 1"), Sq("e1"), Sq("f2")), Sq("f1"))
        << "e2 lies on the black rook's file";
    // On a shared file the lines beside it count: d1 comes first.
    EXPECT_EQ(FindFreeFieldBetweenKingAndFigure(PlainBoard("7k/8/8/8/8/8/4N3/4K3 w - - 0 1"), Sq("e1"), Sq("e2")), Sq("d1"));
    EXPECT_EQ(FindFreeFieldBetweenKingAndFigure(PlainBoard("3rr2k/8/8/8/8/8/3PN3/3NK3 w - - 0 1"), Sq("e1"), Sq("e2")), Sq("f1"));
}

} // namespace
