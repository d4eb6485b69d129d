// The pin of the key white figure: the black figure on the line from the black king towards the key
// field must be unable to strike back along it, with the key figure's kind behind it.
#include "search/shortsearches/PositionPredicateServices.h"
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
