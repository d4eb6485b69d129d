// King-zone and field tests: tables of hand positions with the edge cases of each query.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// The two queries differ over pawns: eight pawns around the king give a count of 0 but still a
// figure next to it. Only adjacent squares matter, so the queen on c6 counts for neither, although
// it is just two files from e5.
TEST(KingZoneFieldTests, FiguresAroundTheBlackKing)
{
    struct TCase {
        const char* Fen;
        int Officers;
        bool AnyFigure;
        const char* Why;
    } cases[] = {
        {"kr6/pb6/8/8/8/8/8/7K w - - 0 1", 2, true, "a corner king: four squares, the pawn not counted"},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", 0, false, "a lone king"},
        {"8/8/3ppp2/3pkp2/3ppp2/8/8/7K w - - 0 1", 0, true, "pawns only around the king"},
        {"8/8/3q4/4k3/5n2/8/8/7K w - - 0 1", 2, true, "a queen and a knight on the diagonals"},
        {"8/8/2q5/4k3/8/8/8/7K w - - 0 1", 0, false, "a queen two squares away"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(CountBlackOfficersAroundBlackKing(b), c.Officers) << c.Why;
        EXPECT_EQ(HasBlackFigureNextToBlackKing(b), c.AnyFigure) << c.Why;
    }
}

// The block reaches two squares from the king and is cut off by the board's edge. For a king on a8
// it covers a6 to c8, so the rook on c1 adds c6, c7 and c8 and the rest of its file adds nothing.
TEST(KingZoneFieldTests, WhiteAttacksOnTheBlockAroundTheBlackKing)
{
    struct TCase {
        const char* Fen;
        int Count;
        const char* Why;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/2R5 w - - 0 1", 3, "a corner king: the rook's c6, c7 and c8 count, the white king does not"},
        {"8/8/7k/8/R7/8/8/K7 w - - 0 1", 3, "the rook on a4 reaches f4, g4 and h4 two ranks below the king"},
        {"r7/8/7k/8/R7/8/8/K7 w - - 0 1", 0, "the same rook pinned on the a-file is left out"},
        {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 0, "no white figure but the king"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CountWhiteAttacksNearBlackKing(PlainBoard(c.Fen)), c.Count) << c.Why;
}

TEST(KingZoneFieldTests, BishopDistanceFromKingZone)
{
    // Every neighbour of the black king of the target's colour holds a black figure: no start square.
    const TChessboard blocked = PlainBoard("8/8/3p1p2/4k3/3p1p2/8/8/7K w - - 0 1");
    // a1 has the colour of d4, f4, d6 and f6, all taken by pawns. The 255 passed in names no
    // figure to lift; the 255 coming back means there is no distance.
    EXPECT_EQ(GetBishopDistanceFromKingZone(blocked, (i8)Sq("a1"), 255), 255);
    // A target next to the king and free is its own start square.
    const TChessboard open = PlainBoard("8/8/8/4k3/8/8/8/7K w - - 0 1");
    EXPECT_EQ(GetBishopDistanceFromKingZone(open, (i8)Sq("d4"), 255), 0);
    // The lifted figure is put back: the board is unchanged.
    TChessboard lifted = PlainBoard("8/8/8/4k3/3Q4/8/8/7K w - - 0 1");
    const TChessboard before = lifted;
    // The returned distance is ignored; the call is made only for its effect on the board, which
    // must be none.
    GetBishopDistanceFromKingZone(lifted, (i8)Sq("d4"), Sq("d4"));
    EXPECT_EQ(std::memcmp(&before, &lifted, sizeof before), 0);
}

// Files and ranks count from 0 and the area starts at the first rank: file 5 with last rank 1
// means f1 and f2. The knight on e3 does attack f1, but the black rook covers that field, so it
// does not count as White's.
TEST(KingZoneFieldTests, WhiteControlledFieldInArea)
{
    struct TCase {
        const char* Fen;
        int FirstFile, LastFile, LastRank;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"8/8/8/8/8/8/8/K1k5 w - - 0 1", 3, 2, 3, false, "an empty rectangle"},
        {"8/8/8/8/8/8/8/K1k5 w - - 0 1", 1, 1, 0, false, "b1 next to both kings needs another white figure"},
        {"8/8/8/8/8/8/8/KRk5 w - - 0 1", 1, 1, 1, true, "b2, next to both kings, covered by the rook"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 0, 1, 1, true, "a square next to the white king alone"},
        {"k7/8/8/8/4K3/4N3/8/4r3 w - - 0 1", 6, 6, 1, true, "g2, near neither king, attacked by a knight pinned to its king: pins are not read"},
        {"k7/8/8/8/4K3/4N3/8/4r3 w - - 0 1", 5, 5, 1, false, "f1 is covered by the rook, f2 is attacked by no white figure"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(HasWhiteControlledFieldInArea(b, (u8)c.FirstFile, nullptr, (i8)c.LastFile, (i8)c.LastRank), c.Expected) << c.Why;
    }
}

TEST(KingZoneFieldTests, UnblockListMembership)
{
    // The query needs three things at once: the heuristic bit, the board's list and the list in
    // the search state. The checks below take them away one at a time.
    TFenBoard b("k7/8/8/2r5/8/8/8/7K w - - 0 1", 5);
    // Clears all eight entries to 255, so that no leftover value can match a real square.
    std::fill(b->DontLetFigureUnblock, b->DontLetFigureUnblock + 8, (u8)255);
    b->DontLetFigureUnblock[0] = Sq("c5");
    // A reference, not a copy: the writes below must reach the state that the queries read through
    // the board.
    TSearchStateData& d = b->PlyStack->SearchState.Data;
    d.UnblockCount = 1;
    d.UnblockCurrentFields[0] = Sq("c5");
    b->Heur = 0;
    EXPECT_FALSE(IsFieldInDontLetFigureUnblockList(*b, (i8)Sq("c5"))) << "the heuristic is off";
    b->Heur = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsFieldInDontLetFigureUnblockList(*b, (i8)Sq("c5")));
    EXPECT_FALSE(IsFieldInDontLetFigureUnblockList(*b, (i8)Sq("c6")));
    // Only the search state's entry moves to c6; the board's list still says c5, and it stays that
    // way for the neighbour checks below.
    d.UnblockCurrentFields[0] = Sq("c6");
    EXPECT_FALSE(IsFieldInDontLetFigureUnblockList(*b, (i8)Sq("c5"))) << "the board's and the stack's entries must agree";
    // Squares within one step of a listed square, the listed square included.
    for (const char* square : {"c5", "b6", "d4", "c4"}) EXPECT_TRUE(IsUnblockListFigureNextToField(*b, Sq(square))) << square;
    // The neighbour query follows the board's entry, c5. c7 touches c6, the entry in the search
    // state, and is still refused, while c4 above touches c5 only and is accepted.
    for (const char* other : {"c7", "e5", "a3"}) EXPECT_FALSE(IsUnblockListFigureNextToField(*b, Sq(other))) << other;
    b->Heur = 0;
    EXPECT_FALSE(IsUnblockListFigureNextToField(*b, Sq("c5"))) << "the heuristic is off";
    // Leaves the search state with an empty list at the end of the test.
    d.UnblockCount = 0;
}

// The rating is 0 when no listed field can be reached safely, 1 for an inner field and 2 for one
// on the edge.
TEST(KingZoneFieldTests, SafeMovesToFields)
{
    const TChessboard b = PlainBoard("k7/8/8/8/8/8/1R6/7K w - - 0 1");
    // Builds a fresh list for each call, so no fields carry over from one check to the next.
    auto rate = [&](std::initializer_list<const char*> names) {
        TFieldList<23> list;
        for (const char* n : names) list.AddUnique(Sq(n));
        return RateSafeWhiteMovesToFields(b, list);
    };
    EXPECT_EQ(rate({}), 0);
    EXPECT_EQ(rate({"d2"}), 1) << "the rook goes safely to d2";
    // The better field stands second on purpose: stopping at the first safe one, d2, would give 1.
    EXPECT_EQ(rate({"d2", "b1"}), 2) << "a safe edge square wins over an earlier inner one";
    // The rook on b2 covers its file and the second rank, and the king on h1 only the fields
    // beside it.
    EXPECT_EQ(rate({"d5"}), 0) << "nothing of White reaches d5";
}

}  // namespace
