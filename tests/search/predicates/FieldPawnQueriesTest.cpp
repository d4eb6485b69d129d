// One-field queries of the second level by hand positions at the rules' edges; the test that moves a
// unit for a moment leaves the board as it was.
#include <cstring>

#include "search/predicates/FieldPawnQueries.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(FieldPawnQueries, FreeBishopAndDeniedFields)
{
    TFenBoard queen("k7/8/8/8/8/2Q5/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldAttackedByFreeWhiteBishop(*queen, 4, 4)) << "a queen on the diagonal does not count";
    TFenBoard bishop("k7/8/8/8/8/2B5/8/K7 w - -", 5);
    EXPECT_TRUE(IsFieldAttackedByFreeWhiteBishop(*bishop, 4, 4));
    TFenBoard pinned("k7/8/8/8/8/8/1B6/K5r1 w - -", 5);
    EXPECT_TRUE(IsFieldAttackedByFreeWhiteBishop(*pinned, 4, 4)) << "not on a line with its king and a pinner";

    TFenBoard denied("k7/8/8/3p4/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsFieldDeniedToWhiteByBlackPawns(*denied, 4, 3)) << "the pawn d5 covers e4";
    TFenBoard helped("k7/8/8/3p4/8/5P2/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*helped, 4, 3)) << "a free white pawn covers e4 too";
    TFenBoard knight("k7/8/8/3p4/8/8/3N4/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*knight, 4, 3)) << "a free white knight covers e4";
    TFenBoard none("k7/8/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*none, 4, 3));

    TFenBoard neighbour("k7/8/8/8/3b4/8/8/K7 w - -", 5);
    EXPECT_TRUE(HasBlackBishopOnDiagonalNeighbour(*neighbour, 4, 4));
    EXPECT_FALSE(HasBlackBishopOnDiagonalNeighbour(*neighbour, 3, 4));
}

TEST(FieldPawnQueries, WinFieldAfterMoveRestoresTheBoard)
{
    // The knight on e4 is defended by the pawn d5: a bishop or rook brought to bear does not win it.
    TFenBoard b("k7/8/8/3p4/4n3/8/8/K2R1B2 w - -", 5);
    const TChessboard before = *b;
    EXPECT_FALSE(CanWhiteWinFieldAfterMove(*b, 4, 3, Sq("d1"), Sq("d5"))) << "a capture on d5 puts nothing on e4";
    EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before));
    EXPECT_FALSE(CanWhiteWinFieldAfterMove(*b, 4, 3, Sq("f1"), Sq("d3"))) << "defended by the pawn";
    EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before));
    // Undefended: the bishop wins it, and so does the rook after taking the pawn d4.
    TFenBoard open("k7/8/8/8/3pn3/8/8/K2R1B2 w - -", 5);
    const TChessboard openBefore = *open;
    EXPECT_TRUE(CanWhiteWinFieldAfterMove(*open, 4, 3, Sq("f1"), Sq("d3")));
    EXPECT_EQ(0, std::memcmp(&openBefore, &*open, sizeof openBefore));
    EXPECT_TRUE(CanWhiteWinFieldAfterMove(*open, 4, 3, Sq("d1"), Sq("d4"))) << "a capturing move, restored after";
    EXPECT_EQ(0, std::memcmp(&openBefore, &*open, sizeof openBefore));
}

TEST(FieldPawnQueries, BlackWinsTheLastMovedUnit)
{
    TFenBoard capture("k7/8/8/3p4/8/8/8/K2R4 w - -", 5);
    TChessboard* took = PlayLine(*capture, {"d1d5"});
    ASSERT_NE(took, nullptr);
    EXPECT_FALSE(CanBlackWinLastMovedWhiteUnit(*took)) << "after a capture: false at once";
    TFenBoard hang("k7/8/8/2n5/8/8/8/K2R4 w - -", 5);
    TChessboard* hangs = PlayLine(*hang, {"d1d3"});
    ASSERT_NE(hangs, nullptr);
    EXPECT_TRUE(CanBlackWinLastMovedWhiteUnit(*hangs)) << "the knight takes an undefended rook";
    TFenBoard safe("k7/8/8/8/8/8/8/K2R4 w - -", 5);
    TChessboard* nothing = PlayLine(*safe, {"d1d3"});
    ASSERT_NE(nothing, nullptr);
    EXPECT_FALSE(CanBlackWinLastMovedWhiteUnit(*nothing));
}

TEST(FieldPawnQueries, BlackMoveToCoveredField)
{
    TFenBoard b("k7/8/8/8/8/8/r7/4R2K b - -", 6);
    EXPECT_TRUE(IsBlackMoveToFieldCovered(*b, Sq("a2"), Sq("b2"))) << "b2: no white figure bears on it";
    EXPECT_FALSE(IsBlackMoveToFieldCovered(*b, Sq("a2"), Sq("e2"))) << "e2: the rook e1 bears on it, nothing covers";
}

TEST(FieldPawnQueries, SoleGuardsOfTheBlackKingZone)
{
    const TMove kingStep{(u8)Sq("a1"), (u8)Sq("a2"), 0, 0};
    TFenBoard open("7k/8/8/8/8/8/8/K5R1 w - -", 5);
    TFieldList<23> guards;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*open, guards, kingStep), 0) << "h7 has no guard";
    EXPECT_EQ(guards.Count, 1);
    EXPECT_TRUE(guards.Contains((u8)Sq("g1")));

    // g7 has two guards: the second pass finds none of them new, which clears the flag.
    TFenBoard doubled("7k/R7/8/8/8/8/8/K5R1 w - -", 5);
    TFieldList<23> two;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*doubled, two, kingStep), 0);
    EXPECT_EQ(two.Count, 2);
    EXPECT_TRUE(two.Contains((u8)Sq("a7")));

    const TMove otherKingStep{(u8)Sq("h1"), (u8)Sq("h2"), 0, 0};
    TFenBoard held("k7/8/8/2B5/8/8/8/1R5K w - -", 5);
    TFieldList<23> sole;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*held, sole, otherKingStep), 1) << "each zone field has one guard";
    EXPECT_EQ(sole.Count, 2);
    EXPECT_TRUE(sole.Contains((u8)Sq("c5")));
    EXPECT_TRUE(sole.Contains((u8)Sq("b1")));
}

TEST(FieldPawnQueries, OfficerTakesOnField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Takes;
        const char* What;
    } cases[] = {
        {"k7/8/8/8/8/8/3N4/K7 w - -", "e4", true, "an empty field the knight reaches"},
        {"k7/8/8/8/8/8/4P3/K7 w - -", "e4", false, "only a pawn reaches it"},
        {"k7/8/8/3p4/8/8/8/K5B1 w - -", "d5", false, "the bishop g1 does not bear on d5"},
        {"k7/8/8/3p4/8/8/6B1/K7 w - -", "d5", true, "the bishop g2 takes the pawn"},
        {"k7/8/8/8/8/8/1p6/K7 w - -", "b2", false, "only the king could take"},
        {"k7/8/8/8/8/8/3N4/K7 w - -", "d2", false, "a white unit stands there"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        const int t = Sq(c.Field);
        EXPECT_EQ(CanWhiteOfficerTakeOnField(*b, SquareFile(t), SquareRank(t)), c.Takes) << c.What;
    }
}

} // namespace
