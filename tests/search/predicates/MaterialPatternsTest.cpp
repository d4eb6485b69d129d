// The material patterns of the heuristic choice: one-colour bishops against edge pawns with the score
// of the black king's place, and the lone queen against rooks with pawns and support.
#include "search/boardfacts/MaterialPatterns.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(MaterialPatterns, OneColourBishopsAgainstEdgePawns)
{
    struct TCase {
        const char* Fen;
        bool Ending;
        u8 Score;
    } cases[] = {
        {"k7/8/8/8/8/8/7p/4K3 w - -", true, 1},        // the king alone counts, black king in a corner
        {"k7/8/8/8/8/8/6p1/4K3 w - -", false, 0},      // a g-pawn
        {"8/8/8/8/8/k6p/p7/4K3 w - -", false, 0},      // pawns on both edge files
        {"8/8/8/8/8/7p/7p/k4B1K w - -", true, 1},      // two pawns on the h-file, one bishop
        {"8/8/8/8/8/7p/8/k1B2B1K w - -", false, 0},    // c1 and f1: two colours
        {"8/8/8/8/8/4B2p/8/k1B4K w - -", true, 1},     // c1 and e3: one colour
        {"8/8/8/8/8/7p/8/1k2KB2 w - -", true, 2},      // b1
        {"8/8/8/8/8/7p/8/3k1KB1 w - -", true, 3},      // d1
        {"8/8/8/8/8/7p/2k5/5KB1 w - -", true, 3},      // c2
        {"8/8/8/8/8/1k5p/8/5KB1 w - -", true, 3},      // b3
        {"8/8/8/8/8/2k4p/8/5KB1 w - -", true, 5},      // c3
        {"8/8/8/8/3k4/7p/8/5K1B w - -", true, 7},      // d4
        {"8/8/8/8/3k4/7p/8/4NK2 w - -", false, 0},     // a knight
        {"8/8/8/8/3k4/7p/8/3n1K2 w - -", false, 0},    // a black officer
        {"8/8/8/8/3k4/8/8/5K1B w - -", false, 0},      // no black pawn
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsOneColourBishopsVersusEdgePawnEnding(*b), c.Ending) << c.Fen;
        EXPECT_EQ(GetOneColourBishopsEndingScore(*b), c.Score) << c.Fen;
    }
}

TEST(MaterialPatterns, QueenAgainstRookAndPawns)
{
    struct TCase {
        const char* Fen;
        int Plies;
        u8 Class;
    } cases[] = {
        {"k7/pr6/8/8/8/8/b7/4K2Q w - -", 9, 1},        // rook, bishop and pawn: the plies do not matter
        {"k7/pr6/8/8/8/8/nn6/4K2Q w - -", 51, 1},      // two knights with 51 plies
        {"k7/pr6/8/8/8/8/nn6/4K2Q w - -", 49, 0},      // ... but not with 49
        {"k7/pr6/8/8/8/8/n7/4K2Q w - -", 51, 0},       // one knight
        {"k7/pr6/8/8/8/8/8/4K2Q w - -", 51, 0},        // rook and pawn only
        {"8/prk5/8/8/8/8/b7/4K2Q w - -", 9, 0},        // the black king off the edge
        {"k7/pr6/8/8/8/8/b7/4KQ1Q w - -", 9, 0},       // two white queens
        {"k7/pr6/8/8/8/8/b6P/4K2Q w - -", 9, 0},       // a white pawn
        {"k7/1r6/8/8/8/8/b7/4K2Q w - -", 9, 0},        // no black pawn
        {"k7/pq6/8/8/8/8/b7/4K2Q w - -", 9, 0},        // a queen is no rook
        {"k7/pr6/8/8/8/8/br6/q3K2Q w - -", 9, 1},      // more rooks and a black queen change nothing
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(ClassifyQueenAgainstRookAndPawns(*b), c.Class) << c.Fen << " " << c.Plies;
    }
}

} // namespace
