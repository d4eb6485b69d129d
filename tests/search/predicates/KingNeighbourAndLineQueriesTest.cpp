// The board queries of the static move scoring: the black king's free inner and central neighbours,
// black pawns in a rectangle up to the 8th rank, and the pin of a black figure by one white slider.
#include "search/predicates/KingNeighbourAndLineQueries.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

struct TNeighbourCase {
    const char* Fen;
    bool Inner, Central;
    const char* Why;
};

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
        EXPECT_EQ(BlackKingHasUnattackedInnerNeighbour(*b), c.Inner) << c.Why;
        EXPECT_EQ(BlackKingHasUnattackedCentralNeighbour(*b), c.Central) << c.Why;
    }
}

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

struct TPinCase {
    const char* Fen;
    const char* Slider;
    bool Expected;
    const char* Why;
};

TEST(WhiteSliderPin, PinsOnlyFiguresThatCannotMoveAlongTheLine)
{
    const TPinCase cases[] = {
        {"4k3/8/4n3/8/8/8/8/4RK2 w - -", "e1", true, "the knight on e6 between rook and king"},
        {"4k3/8/4r3/8/8/8/8/4RK2 w - -", "e1", false, "a black rook may slide along the file: no pin"},
        {"4k3/8/4b3/8/8/8/8/4RK2 w - -", "e1", true, "a bishop cannot move along the file"},
        {"4k3/8/4p3/8/8/8/8/4RK2 w - -", "e1", false, "pawns are left out"},
        {"4k3/8/4n3/4n3/8/8/8/4RK2 w - -", "e1", false, "two figures between: no pin"},
        {"4k3/8/2b5/8/B7/8/8/5K2 w - -", "a4", false, "a black bishop may slide along the diagonal: no pin"},
        {"4k3/3n4/8/1B6/8/8/8/5K2 w - -", "b5", true, "the knight on d7 on the diagonal b5-e8"},
        {"4k3/3q4/8/1B6/8/8/8/5K2 w - -", "b5", false, "a queen moves along every line"},
        {"4k3/3n4/8/1B6/8/8/8/5K2 w - -", "f1", false, "not a white slider"},
        {"4k3/3n4/8/1R6/8/8/8/5K2 w - -", "b5", false, "a rook does not use the diagonal"},
    };
    for (const TPinCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoesWhiteSliderPinBlackFigure(*b, Sq(c.Slider)), c.Expected) << c.Fen << ": " << c.Why;
    }
}

}  // namespace
