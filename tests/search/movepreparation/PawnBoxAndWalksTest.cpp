// The black pawn box that the choice of the edge rule reads, and the walks and distances of the move
// preparation's pawn-ending and king-zone rules (the kings' walks to pawns, the bishop distance from the
// black king's zone). Tables of hand positions.
#include "search/pawnraces/BlackKingPawnWalks.h"
#include "search/boardtests/StalemateTests.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(PawnBoxAndWalks, BlackPawnBox)
{
    const struct {
        const char* Fen;
        int Expected;
        const char* Why;
    } cases[] = {
        {"8/8/3p1p2/3PkP2/4P3/4K3/8/8 w - - 0 1", 1, "the box round e5"},
        {"8/4p3/3p1p2/3PkP2/4P3/4K3/8/8 w - - 0 1", 0, "a black pawn above the king on its file"},
        {"8/8/3p1p2/3PkP2/4P3/8/4K3/8 w - - 0 1", 0, "the white king three below"},
        {"8/8/3p4/3PkP2/4P3/4K3/8/8 w - - 0 1", 0, "no black pawn on f6"},
        {"8/8/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", 1, "the box round b5"},
        {"8/p7/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", 0, "on the b-file another black pawn beside the box can open it"},
    };
    for (const auto& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(IsBlackKingLockedInPawnChain(b) ? 1 : 0, c.Expected) << c.Why;
    }
}

// The black king's walks to its pawns rate them by their length: 255 far, 0 near.
TEST(PawnBoxAndWalks, KingWalksToBlackPawns)
{
    const struct {
        const char* Fen;
        const char* Pawn;
        int BlackKingRating;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/7p/4K3 w - - 0 1", "h2", 255, "six steps for the black king: far"},
        {"8/8/8/8/8/6k1/7p/4K3 w - - 0 1", "h2", 0, "the black king stands next to its pawn"},
    };
    for (const auto& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        TFieldList<23> pawns;
        pawns.AddUnique(Sq(c.Pawn));
        u8 path[64] = {};
        EXPECT_EQ(AreBlackPawnsOutOfBlackKingReach(b, pawns, path), c.BlackKingRating) << c.Why;
        if (c.BlackKingRating != 255) continue;
        EXPECT_EQ(path[0], b.BlackKingSquare()) << c.Why;
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(KingDistance(path[i - 1], path[i]), 1) << c.Why;
        EXPECT_EQ(KingDistance(path[6], Sq(c.Pawn)), 1) << c.Why;
    }
}

TEST(PawnBoxAndWalks, BishopDistanceFromKingZone)
{
    // d4, next to the king, sees the bishop on a1 along the long diagonal.
    EXPECT_EQ(GetBishopDistanceFromKingZone(PlainBoard("8/8/8/4k3/8/8/8/b6K w - - 0 1"), (i8)Sq("a1"), 255), 1);
    // A black pawn on c3 closes that diagonal: the way round from f4 over c1 and b2 takes three moves.
    EXPECT_EQ(GetBishopDistanceFromKingZone(PlainBoard("8/8/8/4k3/8/2p5/8/b6K w - - 0 1"), (i8)Sq("a1"), 255), 3);
    // The white king on c3 does not close it: the bishop's wave goes on past the king's square.
    EXPECT_EQ(GetBishopDistanceFromKingZone(PlainBoard("8/8/8/4k3/8/2K5/8/b7 w - - 0 1"), (i8)Sq("a1"), 255), 1);
}

} // namespace
