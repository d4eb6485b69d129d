// Blockades with the white queen lifted: a clear blockade and positions one change away from it, the
// pawn rules of both black-side tests, and the board left as it was.
#include <cstring>

#include "search/boardtests/BlockadeTests.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// A closed centre: the rook on e5 and the knight on a8 are boxed in by their own pawns, every black pawn
// has a figure in front, and the white king stands under the pawn e4 that the rook defends.
constexpr const char* Blockade = "n7/2p4k/1pP1p3/1P1prp2/3PpP2/4K3/8/Q7 w - -";

TEST(BlockadeTests, ClearBlockadeAndNearMisses)
{
    struct TCase {
        const char* Fen;
        int Plies;
        bool Front, Path;
    } cases[] = {
        {Blockade, 9, true, false},                                      // the d5 pawn could run once d4 goes
        {Blockade, 7, false, false},                                     // too few plies
        {"n7/2p4k/1pP1p3/1P1prp2/3PpP2/4K3/8/QQ6 w - -", 9, false, false},  // two white queens
        {"n7/2p4k/1pP5/1P1prp2/3PpP2/4K3/8/Q7 w - -", 9, false, false},    // e6 empty: the rook gets out
        {"n7/2p4k/1pP1p3/1P1prp2/3PpP2/3K4/8/Q7 w - -", 9, false, false},  // the king on d3, beside the e4 pawn
        {"8/2p4k/1pP1p3/1P1prp2/3PpP2/4K3/8/Q7 w - -", 9, false, false},   // a single black officer
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        const TChessboard before = *b;
        EXPECT_EQ(IsBlockadeWithoutWhiteQueen(*b, 0), c.Front) << c.Fen;
        EXPECT_EQ(IsBlockadeWithoutWhiteQueen(*b, 1), c.Path) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << c.Fen;
    }
}

TEST(BlockadeTests, BlackSideRules)
{
    struct TCase {
        const char* Fen;
        bool Front, Path;
    } cases[] = {
        {"4k3/8/8/8/3p4/3R4/8/4K3 w - -", true, false},   // a rook in front: the path goes on past it
        {"4k3/8/8/8/3p4/8/3K4/8 w - -", false, true},     // the white king stops the path further down
        {"4k3/8/8/8/8/8/3p4/6K1 w - -", false, false},    // second rank, nothing in front
        {"4k3/8/8/8/3p4/2NP4/8/4K3 w - -", false, false}, // the knight diagonally in front can be taken
        {"n3k3/2p5/1p6/8/8/8/8/4K3 w - -", false, false}, // the knight is boxed in, the pawns are not
        {"n3k3/2p5/1pP5/1P6/8/8/8/4K3 w - -", true, false},
        {"4k3/3b4/8/8/8/8/8/4K3 w - -", false, false},    // a bishop next to its own king
        {"7n/5p2/5Pp1/6P1/8/8/8/k3K3 w - -", true, false}, // a knight whose other jump targets leave the board
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        TFieldList<23> queens;
        EXPECT_EQ(IsBlackBlockadedAtPawnFronts(*b, queens), c.Front) << c.Fen;
        EXPECT_EQ(IsBlackBlockadedAlongPawnPaths(*b), c.Path) << c.Fen;
    }
}

} // namespace
