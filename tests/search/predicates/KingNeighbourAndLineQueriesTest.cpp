// The board queries of the static move scoring: the black king's free inner and central neighbours,
// black pawns in a rectangle up to the 8th rank, the free promotion field, the pawn to blockade, the
// king walk gap, the promotion with a figure lifted and the queen path over the black king's diagonal.
#include <cstring>

#include "search/pawnraces/KingNeighbourAndLineQueries.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

// Both answers are asked of the same position, so a row can tell the two queries apart. King on
// h8: of its neighbours g8, h7 and g7, g7 alone lies off the board's edge, which makes Inner true,
// and none of the three lies in the c3 to f6 block, which makes Central false.
struct TNeighbourCase {
    const char* Fen;
    bool Inner, Central;
    const char* Why;
};

// Each covered row adds a rook that takes away the one field the answer hangs on, while the king
// stays put. With the king on b2, a rook on c1 covers c3 and turns Central to false, but b3 is
// still open and keeps Inner true.
TEST(BlackKingNeighbours, InnerAndCentralFieldsThatWhiteLeavesFree)
{
    const TNeighbourCase cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", true, false, "in the corner only g7 is inner, and nothing central is next to it"},
        {"7k/8/8/8/8/8/6R1/K7 w - -", false, false, "the rook on the g-file covers g7, the only inner neighbour"},
        {"8/8/8/4k3/8/8/8/K7 w - -", true, true, "in the centre every neighbour is free"},
        {"8/6k1/8/8/8/8/8/K4R2 w - -", true, false, "the rook covers f6, the only central neighbour of g7; g6 stays free"},
        {"8/8/8/8/8/8/1k6/7K w - -", true, true, "b2: c3 is central and free"},
        {"8/8/8/8/8/8/1k6/2R4K w - -", true, false, "the rook on c1 covers c3, the only central neighbour of b2; b3 stays free"},
    };
    for (const TNeighbourCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasBlackKingInnerFlightField(*b), c.Inner) << c.Why;
        EXPECT_EQ(HasBlackKingCentralFlightField(*b), c.Central) << c.Why;
    }
}

// Files and ranks count from 0 and both file bounds are inclusive: d5 is file 3, rank 4. There is
// no last rank because the rectangle runs up to the eighth, so FirstRank 4 still takes in d5 and
// FirstRank 5 leaves it out.
struct TRectangleCase {
    const char* Fen;
    int FirstFile, FirstRank, LastFile;
    bool Expected;
};

TEST(BlackPawnRectangle, FilesAndRanksUpToTheEighth)
{
    const TRectangleCase cases[] = {
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 3, 4, 3, true},    // d5 on the d-file from rank 5
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 3, 5, 3, false},   // from rank 6: below it
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 4, 0, 7, false},   // files e to h
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 0, 0, 3, true},    // files a to d from the first rank
        {"4k3/8/8/3P4/8/8/8/4K3 w - -", 3, 0, 3, false},   // a white pawn does not count
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 3, 7, 3, false},   // the eighth rank as the first: false
    };
    for (const TRectangleCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasBlackPawnInRectangle(*b, c.FirstFile, c.FirstRank, c.LastFile), c.Expected)
            << c.Fen << " " << c.FirstFile << "," << c.FirstRank << "," << c.LastFile;
    }
}

}  // namespace

namespace {

// A nullptr in Expected stands for the answer 255, which can't be mistaken for a field since those
// run from 0 to 63. Where two pawns qualify, the kings decide: with White on g6 and Black on d8,
// h8 is 2 steps from the white king and 4 from the black one, while a8 is 6 and 3, so h8 wins on
// both counts.
TEST(FreePromotionField, SeventhRankPawnWithEmptyFieldAheadChosenByTheKings)
{
    struct TCase {
        const char* Fen;
        const char* Expected;  // nullptr: none
        const char* Why;
    } cases[] = {
        {"4k3/P7/8/8/8/8/8/K7 w - -", "a8", "one pawn, its promotion field empty"},
        {"r3k3/P7/8/8/8/8/8/K7 w - -", nullptr, "the field ahead is taken by a black rook"},
        {"4k3/8/8/8/8/8/P7/K7 w - -", nullptr, "no pawn on the seventh rank"},
        {"4k3/8/8/8/8/8/8/K7 w - -", nullptr, "no white pawn at all"},
        {"3k4/P6P/6K1/8/8/8/8/8 w - -", "h8", "h8 is near the white king, a8 near the black king"},
        {"7k/P6P/1K6/8/8/8/8/8 w - -", "a8", "mirrored: a8 is near the white king"},
        {"3k4/P6P/6K1/8/8/8/8/7b w - -", "h8", "a bishop aimed at h8 does not matter, only the field ahead"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(FindFreePromotionField(*b), c.Expected ? Sq(c.Expected) : (u8)255) << c.Why;
    }
}

// A pawn that fails a condition doesn't end the search. In the row with pawns on b3 and f3 the
// b-pawn comes first, but White controls b2 below it, so the answer moves on to f3. The rank limit
// is a condition of its own: the pawn on b5 is refused although nothing stands in its way.
TEST(BlackPawnToBlockade, FirstPawnOnRanksTwoToFourWithAnUncontrolledWayDown)
{
    struct TCase {
        const char* Fen;
        const char* Expected;  // nullptr: none
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/1p6/7K w - -", "b2", "a free pawn on the second rank"},
        {"k7/8/8/8/1p6/8/8/7K w - -", "b4", "a free pawn on the fourth rank"},
        {"k7/8/8/1p6/8/8/8/7K w - -", nullptr, "a fifth-rank pawn is too far up"},
        {"k7/8/8/8/8/8/1p6/2R4K w - -", nullptr, "the rook on c1 controls b1, the pawn's way down"},
        {"k7/8/8/8/8/8/1p6/1N5K w - -", nullptr, "a white knight already stands right below"},
        {"k7/8/8/8/1p6/2P5/8/7K w - -", nullptr, "a white pawn attacks the pawn"},
        {"k7/8/8/8/2N5/1p3p2/8/K7 w - -", "f3", "the knight controls b2, so the f-pawn is the first one"},
        {"k7/8/8/8/8/8/8/7K w - -", nullptr, "no black pawn"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(FindBlackPawnToBlockade(*b), c.Expected ? Sq(c.Expected) : (u8)255) << c.Why;
    }
}

// The walk is counted right onto the white king's field, and two steps come off because kings
// can't stand closer than that: a2 to c1 is 2 steps, gap 0. Fields next to the white king must
// stay passable, as every walk of two steps or more crosses one. With king a1 and rook b1 the way
// is a8 straight down to a1, 7 steps through the covered a2, gap 5. 255 means there is no walk at
// all, so it must not be read as a long distance.
TEST(BlackKingWalkGap, WalkingDistanceToTheWhiteKingLessTwo)
{
    struct TCase {
        const char* Fen;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/7K w - -", 5, "open board: seven steps"},
        {"8/8/8/8/8/8/k7/2K5 w - -", 0, "two steps apart"},
        {"k7/pp6/8/8/8/8/8/K7 w - -", 6, "its own pawns send the king round by c7: eight steps"},
        {"k7/8/8/8/1R6/P7/8/7K w - -", 255, "the guarded rook's rank is a wall: no walk"},
        {"k7/8/8/8/1R6/8/8/7K w - -", 8, "the unguarded rook is taken on the way: four steps to b4, six on"},
        {"k7/8/8/8/8/8/8/KR6 w - -", 5, "the rook shuts the b-file, the a-file walk ends on the covered king field"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(GetBlackKingWalkGapToWhiteKing(*b), c.Expected) << c.Why;
    }
}

// The lifted answer is checked in two ways: against the table, and against the plain query on a
// board that never held the figure. Field may also name a king or an empty field, and then the
// plain answer is expected. Lifting the knight from h4 opens the h-file from the rook on h1 to the
// king on h8; that position can't arise with White to move, so the answer is false and there is no
// second board to compare with.
TEST(WinningPromotionWithoutFigure, LiftsTheFigureOnACopy)
{
    // Without: the same position set up without the figure (nullptr when that is no legal position);
    // the lifted question must agree with the plain question asked there.
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Plain, Lifted;
        const char* Without;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/P7/K5n1 w - -", "g1", false, true, "7k/8/8/8/8/8/P7/K7 w - -", "without Black's last officer the pawn runs"},
        {"7k/8/8/N7/8/8/P7/K7 w - -", "a5", true, true, "7k/8/8/8/8/8/P7/K7 w - -", "lifting a white knight changes nothing"},
        {"7k/P7/8/8/8/8/8/K7 w - -", "a7", true, false, "7k/8/8/8/8/8/8/K7 w - -", "lifting the only pawn leaves nothing to promote"},
        {"7k/P7/8/8/8/8/8/K7 w - -", "a1", true, false, nullptr, "a king is never lifted"},
        {"7k/P7/8/8/8/8/8/K7 w - -", "d4", true, true, "7k/P7/8/8/8/8/8/K7 w - -", "an empty field: the plain question"},
        {"7k/8/8/8/7n/8/P7/K6R w - -", "h4", false, false, nullptr, "the lift would leave Black in check with White to move"},
        {"1r5k/P7/8/8/8/8/8/KN5r w - -", "b1", true, false, "1r5k/P7/8/8/8/8/8/K6r w - -",
         "the pinned knight lets the pawn take on b8; lifted, White is in check and a8 is held"},
        {"7k/P7/8/8/8/8/8/KN5r w - -", "b1", true, true, "7k/P7/8/8/8/8/8/K6r w - -",
         "the lifted knight was pinned: in check, the pawn still runs to a8"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        // The copy has to be taken before the first query, so that a figure not put back, or any
        // other field left changed, shows up in the byte comparison.
        const TChessboard before = *b;
        EXPECT_EQ(HasWhiteWinningPromotionWithoutFigure(*b, Sq(c.Field)), c.Lifted) << c.Why;
        EXPECT_EQ(std::memcmp(&*b, &before, sizeof before), 0) << "the board is left as it was: " << c.Why;
        EXPECT_EQ(HasWhiteWinningPromotion(*b), c.Plain) << "the plain question: " << c.Why;
        if (c.Without) {
            TFenBoard without(c.Without);
            EXPECT_EQ(HasWhiteWinningPromotion(*without), c.Lifted) << "set up without the figure: " << c.Why;
        }
    }
}

// The path has two legs: from A, on the king's file or rank, at a right angle to a cross field on
// the king's diagonal, then diagonally to B. Both legs must be empty. B need not be on the king's
// own diagonal: from a5 the queen goes down to a2, which lies on d5-c4-b3-a2, and from there to b1
// on another diagonal.
TEST(QueenPathViaBlackKingDiagonal, CrossLineFieldOnTheKingsDiagonal)
{
    struct TCase {
        const char* Fen;
        const char* A;
        const char* B;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"K7/8/8/3k4/8/8/8/3Q4 b - -", "d1", "g2", true, "d1 on the king's file; h1 is on the king's diagonal and next to g2"},
        {"K7/8/8/3k4/8/8/8/3Q4 b - -", "d1", "f3", true, "f3 lies on h1's diagonal with g2 empty"},
        {"K7/8/8/3k4/8/8/6P1/3Q4 b - -", "d1", "f3", false, "a pawn on g2 stands between h1 and f3"},
        {"K7/8/8/3k4/8/8/8/3Q1N2 b - -", "d1", "g2", false, "a knight on f1 stands between d1 and h1"},
        {"K7/8/8/3k4/8/8/8/3Q4 b - -", "d1", "c3", false, "no field of the first rank on a diagonal of both"},
        {"K7/8/8/3k4/8/8/8/2Q5 b - -", "c1", "g2", false, "c1 is on neither the king's file nor its rank"},
        {"K7/8/8/Q2k4/8/8/8/8 b - -", "a5", "b1", true, "a5 on the king's rank: a2 on the a-file and the king's diagonal"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasQueenPathViaBlackKingDiagonal(*b, Sq(c.A), Sq(c.B)), c.Expected) << c.Why;
    }
}

}  // namespace
