// Pawn ending tests: tables of hand positions with the edge cases of each test.
#include "core/PlyStack.h"
#include "search/pawnraces/PawnEndingTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// In the first row the rook covers h7 and the bishop covers g8 along the long diagonal from a2, so
// the knight's own square g7 is all that is left, and the king may take there. Callers can tell
// only none, one, and two or more apart.
TEST(PawnEndingTests, FreeFieldsUpToTwo)
{
    struct TCase {
        const char* Fen;
        int Expected;
        const char* Why;
    } cases[] = {
        {"7k/6N1/8/8/8/8/B7/K6R w - - 0 1", 1, "an undefended white figure next to the king is a free square"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 2, "five free squares: the count stops at two"},
        {"k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 0, "every square covered"},
        {"kp6/pp6/8/8/8/8/8/7K w - - 0 1", 0, "own pawns fill the squares"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CountBlackKingFreeFieldsUpToTwo(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// Each row breaks one condition on the material, and each must give class 0. The last row has a
// single heavy figure, so the limit on heavy figures would let it through; it takes the separate
// limit on the number of figures to stop it.
TEST(PawnEndingTests, KingAndPawnPlayNeedsTheMaterial)
{
    struct TCase {
        const char* Fen;
        const char* Why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "Black has no pawn"},
        {"4k3/4p3/8/8/8/8/8/2RQK3 w - - 0 1", "White has more than one heavy figure"},
        {"4k3/4p3/8/3n4/8/8/8/3QK3 w - - 0 1", "Black has a knight"},
        {"4k3/4p3/8/8/8/8/8/1RBNK3 w - - 0 1", "White has three figures"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 7);
        EXPECT_EQ(ClassifyBlackKingAndPawnPlay(*b), 0) << c.Why;
    }
}

// With White to move, the question is what Black could play if White passed. Pawn moves do not
// count: in the fourth row the bishop and king are shut in, and the answer is false. The first two
// rows differ only in the white king: on d7 the knight on b8 attacks it, which outweighs the pin
// by the rook on h8; on d6 it does not.
TEST(PawnEndingTests, NonPawnMoveAfterAWhitePass)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"kn5R/pp1K4/8/8/8/8/8/8 w - - 0 1", true, "the pinned knight checks the white king: it counts as having a move"},
        {"kn5R/pp6/3K4/8/8/8/8/8 w - - 0 1", false, "the same knight pinned without check, the king shut in"},
        {"k7/pp6/8/8/8/8/8/6RK w - - 0 1", true, "the black king has b8"},
        {"kb6/ppp5/8/8/8/8/8/7K b - - 0 1", false, "Black to move: the bishop and the king have no move"},
        {"kb6/p1p5/8/8/8/8/8/7K b - - 0 1", true, "Black to move: the king has b7"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(HasBlackNonPawnLegalMove(*b), c.Expected) << c.Why;
        if (!b->IsWhiteToMove()) {
            b->PliesLeft = 0;  // a leaf: the answer does not depend on the plies left
            EXPECT_EQ(HasBlackNonPawnLegalMove(*b), c.Expected) << "no ply left: " << c.Why;
        }
    }
}

// The last four rows share one corner: the queen on h4 pins the bishop on h2 against the king on
// h1, and the white king on f2 covers g1 and g2. Black is left with pawn moves only, so the pawns
// alone decide the answer.
TEST(PawnEndingTests, HarmlessBlackPawnMoves)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/6Q1/8/8/8/K7 w - - 0 1", false, "the black king can move"},
        {"8/8/8/8/7Q/8/5K1b/7k w - - 0 1", true, "the pinned bishop and the king have no move, and there is no pawn"},
        {"8/8/8/8/7Q/1pp5/5K1b/7k w - - 0 1", false, "two free pawns on neighbouring files"},
        {"8/8/8/8/7Q/5p2/5K1b/7k w - - 0 1", true, "a pawn right above the white king is blocked"},
        {"8/8/8/8/4p2Q/8/5K1b/7k w - - 0 1", false, "a free pawn on the file next to the white king"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(AreBlackPawnMovesHarmless(*b), c.Expected) << c.Why;
    }
}

// The answer is the file halfway between the pawns, counted from 0: b is 1, f is 5, and (1 + 5) /
// 2 = 3 is the d-file. 0 means no file, which is unambiguous because the a-file can never lie
// between two pawns.
TEST(PawnEndingTests, FileBetweenSplitPawns)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> Pawns;
        int Expected;
        const char* Why;
    } cases[] = {
        {"4k3/8/8/8/8/8/1p3p2/R3K3 w - - 0 1", {"b2", "f2"}, 3, "pawns on b2 and f2: the d-file"},
        {"4k3/8/8/8/8/8/1p2p3/R3K3 w - - 0 1", {"b2", "e2"}, 0, "three files apart"},
        {"4k3/8/8/8/8/2p5/1p3p2/R3K3 w - - 0 1", {"b2", "f2", "c3"}, 0, "a listed pawn next to the b-file on the third rank"},
        {"4k3/8/8/8/8/8/1p3p2/4K2R w - - 0 1", {"b2", "f2"}, 3, "the rook on h1 is on the first rank too"},
        {"4k3/8/8/8/8/R7/1p3p2/4K3 w - - 0 1", {"b2", "f2"}, 0, "the rook off the first rank"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        TFieldList<23> list;
        for (const char* p : c.Pawns) list.AddUnique(Sq(p));
        EXPECT_EQ(FindFileBetweenSplitBlackPawns(b, list), c.Expected) << c.Why;
    }
    // A board whose tracked fields are not kept up to date: the rook's square is looked up, so a rook off the
    // first rank still gives no file (it used to count as standing on the first rank).
    TFieldList<23> list;
    for (const char* p : {"b2", "f2"}) list.AddUnique(Sq(p));
    for (const char* fen : {"4k3/8/8/8/8/R7/1p3p2/4K3 w - - 0 1", "4k3/8/8/8/8/8/1p3p2/R3K3 w - - 0 1"}) {
        TChessboard b = PlainBoard(fen);
        // The answer is taken while the tracked fields still hold, before the next two lines spoil
        // them. The table above fixes the absolute values for these two boards, 0 and 3; here only
        // the agreement matters.
        const int expected = FindFileBetweenSplitBlackPawns(b, list);
        b.FigureFieldsValid = 0;
        // Clearing the flag alone would leave the right square in the array, and code that ignored
        // the flag would still pass. With -1 in its place, only a real lookup on the board finds
        // the rook.
        b.WhiteRookFields[0] = -1;
        EXPECT_EQ(FindFileBetweenSplitBlackPawns(b, list), expected) << fen;
    }
}

}  // namespace
