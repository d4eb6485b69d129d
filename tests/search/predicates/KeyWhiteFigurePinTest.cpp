// The pin of the key white figure: the black figure on the line from the black king towards the key
// field must be unable to strike back along it, with the key figure's kind behind it.
#include "search/predicates/PositionPredicateServices.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TPinCase {
    const char* Fen;
    const char* Key;
    bool Rook;
    int Expected;   // square, or 255
};

TEST(FindPinByKeyWhiteFigure, Branches)
{
    const TPinCase cases[] = {
        {"R7/8/8/8/n7/8/8/k6K w - -", "a8", true, Sq("a8")},     // the knight a4 pinned by the key rook
        {"R7/8/8/8/r7/8/8/k6K w - -", "a8", true, 255},          // a black rook strikes back
        {"R7/8/8/8/n7/8/P7/k6K w - -", "a8", true, Sq("a8")},    // white men before it are passed over
        {"R7/8/8/8/n7/8/8/k6K w - -", "a8", false, 255},         // a bishop key on a file: none
        {"7B/8/8/8/8/2r5/8/k6K w - -", "h8", false, Sq("h8")},   // a rook on the diagonal, the bishop behind
        {"7B/8/8/8/8/2b5/8/k6K w - -", "h8", false, 255},        // a black bishop strikes back
        {"7B/8/8/8/8/2r5/8/k6K w - -", "h8", true, 255},         // a rook key on a diagonal: none
        {"8/8/8/8/n7/8/8/k6K w - -", "a8", true, 255},           // nothing behind the knight
        {"8/8/8/8/8/1R6/8/k6K w - -", "b3", true, 255},          // off the king's lines, no king step: none
    };
    for (const TPinCase& c : cases) {
        TFenBoard b(c.Fen);
        b->PlyStack->SearchState.Data.KeyWhiteFigureField = Sq(c.Key);
        b->PlyStack->SearchState.Data.KeyWhiteFigureIsRook = c.Rook;
        const TKeyFigurePin pin = FindPinByKeyWhiteFigure(*b);
        EXPECT_EQ(pin.Square, c.Expected) << c.Fen;
        EXPECT_EQ(pin.Flag, 0) << c.Fen;
    }
}

} // namespace

#include "search/predicates/OfficerReach.h"

namespace {

// Whether a white knight, bishop, rook or queen can go to a square: its own units never, a pinned officer
// not, the king and the pawns not at all.
TEST(CanWhiteOfficerReachField, Table)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/R6K w - -", "a5", true, "a rook along its file"},
        {"7k/8/8/8/8/8/8/R6K w - -", "b5", false, "off the rook's lines"},
        {"7k/8/8/8/8/8/8/N6K w - -", "b3", true, "a knight's jump"},
        {"7k/8/8/8/8/8/1P6/7K w - -", "a3", false, "only a pawn covers it"},
        {"7k/8/8/8/8/8/6K1/8 w - -", "g3", false, "only the king covers it"},
        {"7k/8/8/8/8/1p6/8/R6K w - -", "b3", false, "a black pawn no officer can take"},
        {"7k/8/8/8/8/p7/8/R6K w - -", "a3", true, "a black pawn the rook takes"},
        {"7k/8/8/8/8/P7/8/R6K w - -", "a3", false, "a white unit stands there"},
        {"4k3/8/8/8/4r3/8/4B3/4K3 w - -", "d3", false, "the bishop is pinned to its king"},
        {"4k3/8/8/8/3r4/8/4B3/4K3 w - -", "d3", true, "the same bishop unpinned"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const int sq = Sq(c.Square);
        EXPECT_EQ(CanWhiteOfficerReachField(*b, SquareFile(sq), SquareRank(sq)), c.Expected) << c.Why;
    }
}

} // namespace
