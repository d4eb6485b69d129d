// Checker and single-field queries of the move preparation: tables of hand positions.
#include <cstring>

#include "core/PlyStack.h"
#include "search/boardmeasures/CheckerQueries.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Checks queries that name a checking figure, find white figures that can be taken, look down a
// file below a field and ask whether the black king can come near a field. They are put to plain
// boards from hand tables. One double check is also made by a real move, because the query for the
// white checker answers differently when the board has a parent. Where several answers would be
// possible the rows fix the scan order, so a change in that order fails here.
TEST(CheckerQueries, WhiteCheckerSquare)
{
    struct TCase {
        const char* Fen;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", Sq("h1"), "a single check names its checker"},
        {"7k/8/8/8/8/8/8/K5R1 b - - 0 1", NoSquare, "no check: none"},
        // Knight f7 and rook h1 both give check; without a parent the scan looks at lines before knights.
        {"7k/5N2/8/8/8/8/8/K6R b - - 0 1", Sq("h1"), "a double check without a parent is scanned, lines first"},
    };
    for (const TCase& c : cases) EXPECT_EQ(GetWhiteCheckerSquare(PlainBoard(c.Fen)), c.Expected) << c.Why;

    // The same double check made by a move: the square the move went to.
    TFenBoard root("7k/8/7N/8/8/8/8/K6R w - - 0 1", 9);
    // The move is made on a copy in the child slot, so the root stays as the position before it
    // and serves the child as its parent.
    TChessboard& child = CopyIntoChildSlot(*root);
    TMove m{Sq("h6"), Sq("f7"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&m));
    // Makes sure that the double check really arose: the knight checks from f7 and opens the
    // h-file for the rook. The table above has the same placement without a parent and expects h1
    // instead.
    ASSERT_EQ(child.BlackKingChecker, (i8)DoubleCheck);
    EXPECT_EQ(GetWhiteCheckerSquare(child), Sq("f7")) << "with a parent the last move's target";
}

TEST(CheckerQueries, BlackCheckerOfWhiteKing)
{
    struct TCase {
        const char* Fen;
        u8 Code;
        const char* Square;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/6n1/8/7K w - - 0 1", BKNIGHT, "g3", "a knight's check"},
        {"k7/8/8/8/8/8/8/r3K3 w - - 0 1", BROOK, "a1", "a rook's check along the rank"},
        // Pawn d2 and rook e4 give check together; the scan looks at pawns first.
        {"k7/8/8/8/4r3/8/3p4/4K3 w - - 0 1", BPAWN, "d2", "a double check without a parent: pawns first"},
        // Rook e8 and bishop b4 give check; lines come before knights but the file step -1 comes first.
        {"k3r3/8/8/8/1b6/8/8/4K3 w - - 0 1", BBISHOP, "b4", "lines in the order of the file step, then the rank step"},
    };
    for (const TCase& c : cases) {
        // 9 is off the board for file and rank alike, so a query that returns the right code but
        // leaves them unwritten fails on the field.
        u8 file = 9, rank = 9;
        EXPECT_EQ(GetBlackCheckerOfWhiteKing(PlainBoard(c.Fen), file, rank), c.Code) << c.Why;
        EXPECT_EQ(MakeSquare(file, rank), Sq(c.Square)) << c.Why;
    }
}

TEST(CheckerQueries, FirstWhiteFigureAndFiguresEnPrise)
{
    struct TCase {
        const char* Fen;
        // Holds -1 when White has nothing but king and pawns. With figures on b1 and c3 the
        // expected field is b1.
        i8 FirstFigure;
        bool EnPrise;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/PP6/K7 w - - 0 1", -1, false, "king and pawns only"},
        {"k7/8/8/8/8/2N5/PP6/K7 w - - 0 1", (i8)Sq("c3"), false, "the knight, safe"},
        {"k7/8/8/8/8/2N5/PP6/KB6 w - - 0 1", (i8)Sq("b1"), false, "the first field wins"},
        {"k7/1R6/8/8/8/8/8/K7 b - - 0 1", (i8)Sq("b7"), true, "an uncovered rook next to the black king"},
        {"k7/1R6/2K5/8/8/8/8/8 b - - 0 1", (i8)Sq("b7"), false, "the white king covers the rook"},
        {"k1K5/1R6/8/8/8/8/8/7b b - - 0 1", (i8)Sq("b7"), true, "covered, but the bishop takes it"},
        {"k7/P7/8/8/8/8/8/K7 b - - 0 1", -1, false, "a pawn next to the black king never counts"},
        {"k7/8/8/8/4n3/8/3Q4/K7 w - - 0 1", (i8)Sq("d2"), true, "a queen a knight can take"},
    };
    // Cover saves a figure only from the black king, who may not take a covered one. On b7 the
    // rook is covered by its king in two rows, yet it is en prise once a bishop on h1 attacks it
    // too.
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(FindFirstWhiteFigureSquare(b), c.FirstFigure) << c.Why;
        EXPECT_EQ(HasWhiteFigureEnPrise(b), c.EnPrise) << c.Why;
    }
}

TEST(CheckerQueries, FileBelowField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Empty;
        // One covered field below is enough: the rook on h2 reaches d2 but neither d3 nor d1, and
        // the answer for d4 is true.
        bool Attacked;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", "d1", true, false, "the first rank: nothing below"},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", "d4", true, false, "an empty file nobody covers"},
        {"k7/8/8/8/8/8/3n4/K7 w - - 0 1", "d4", false, false, "a black knight below"},
        {"k7/8/8/8/3R4/8/8/K7 w - - 0 1", "d4", true, false, "the rook on the field is lifted: it covers nothing below"},
        {"k7/8/8/8/3R4/8/7R/K7 w - - 0 1", "d4", true, true, "another rook covers d2"},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", "b3", true, true, "the white king covers b2"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        // The figure on the field is left out of the attack test, so the copy serves to show that
        // the 64 fields read the same afterwards.
        const TChessboard before = b;
        EXPECT_EQ(IsFileBelowFieldEmpty(b, (i8)Sq(c.Field)), c.Empty) << c.Why;
        EXPECT_EQ(IsFileBelowFieldAttackedByWhite(b, (i8)Sq(c.Field)), c.Attacked) << c.Why;
        EXPECT_EQ(0, std::memcmp(before.Fields, b.Fields, 64)) << c.Why;
    }
}

TEST(CheckerQueries, BlackKingApproach)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Approach;
        const char* Why;
    } cases[] = {
        {"8/8/R7/3k4/8/8/8/4K3 b - - 0 1", "d5", true, "its own field, no attack test"},
        {"8/8/R7/3k4/8/8/8/4K3 b - - 0 1", "e6", true, "a neighbour, attacked or not"},
        {"8/8/R7/3k4/8/8/8/4K3 b - - 0 1", "d7", false, "every common neighbour on the sixth rank is covered"},
        {"8/8/8/3k4/8/8/8/4K3 b - - 0 1", "d7", true, "a free common neighbour"},
        {"8/8/8/3k4/8/8/8/4K3 b - - 0 1", "d8", false, "three steps away"},
        // c6 and e6 are covered by the bishops; d6 holds a black pawn that nothing attacks.
        {"8/8/3p4/3k4/B7/7B/8/4K3 b - - 0 1", "d7", true, "an occupied common neighbour still counts"},
        {"8/8/8/3k4/B7/7B/8/R3K3 b - - 0 1", "d7", true, "the same with d6 empty"},
        {"8/8/8/3k4/B7/7B/8/3RK3 b - - 0 1", "d7", false, "with the black king lifted the rook on the d-file covers d6 through its square"},
    };
    // Only fields two king steps away need a look at the fields between. From d5 to d7 these are
    // c6, d6 and e6: the bishops cover c6 and e6, so d6 decides. A rook on d1 reaches it through
    // d5, since the king no longer blocks the file once he moves; a rook on a1 does not.
    for (const TCase& c : cases) EXPECT_EQ(CanBlackKingApproachField(PlainBoard(c.Fen), (i8)Sq(c.Field)), c.Approach) << c.Why;
}

}  // namespace
