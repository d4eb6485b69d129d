// The safe-move test of one white unit by a table of hand positions at the rules' edges, with the board
// restored afterwards.
#include <cstring>

#include "search/shortsearches/WhiteUnitSafeMove.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

// One row of the table. Unit names the square handed to the test, which may also hold the white
// king or a black figure, and both of those expect false. What is printed when the row fails.
struct TSafeMoveCase {
    const char* Fen;
    const char* Unit;
    bool Safe;
    const char* What;
};

// Many rows come in pairs that differ in one man, so a changed answer points at one rule. With
// both knights on f7 and c6 hitting e5, the pushed pawn counts 1: the guard on c3 gives 3 + 1 = 4,
// not below 3, while the guard on d4 gives 1 + 1 = 2, below 3.
const TSafeMoveCase kCases[] = {
    {"kq6/8/8/8/8/8/1n6/B6K w - -", "a1", true, "the bishop takes a knight at once, though the queen covers it"},
    {"kq6/8/8/8/8/8/1p6/B6K w - -", "a1", false, "a pawn covered by the queen: no defender, no move"},
    {"k7/8/8/8/8/4r3/4R3/4K3 w - -", "e2", true, "the pinned rook takes its pinner along the file"},
    {"k7/8/8/8/8/6b1/5R2/4K3 w - -", "f2", false, "a rook pinned on a diagonal has no move"},
    {"k7/8/8/8/8/2p5/P7/QK6 w - -", "a1", false, "the queen's only field is covered by a free black pawn"},
    {"k7/8/8/8/8/8/P7/QK6 w - -", "a1", true, "without the pawn the queen goes on along the diagonal"},
    {"1r5k/8/8/8/8/2K5/7r/N7 w - -", "a1", false, "knight fields covered by rooks, defended by the king alone"},
    {"7K/8/8/8/k7/8/2P5/N7 w - -", "a1", true, "the knight's field is attacked by the black king alone"},
    {"kNbR4/1p6/8/8/8/8/8/7K w - -", "b8", false,
     "the bishop c8 attacks d7: the knight stands on its field while the attackers are counted"},
    {"4k3/8/4p3/3pP3/8/8/8/K7 w - d6", "e5", true, "en passant is the pawn's only move"},
    {"4k3/8/4p3/K2pP2r/8/8/8/8 w - d6", "e5", false, "en passant would expose the king on the fifth rank"},
    {"4k3/8/8/8/8/4p3/4P3/K7 w - -", "e2", false, "a blocked pawn with nothing to take"},
    {"4k3/8/8/8/8/8/4P3/K7 w - -", "e2", true, "a free push"},
    {"4k3/5n2/8/8/4P3/8/8/K7 w - -", "e4", false, "the push to e5 meets one attacker and no defender"},
    {"4k3/5n2/8/8/4P3/2B5/8/K7 w - -", "e4", true, "one attacker against the bishop c3 guarding e5"},
    {"4k3/5n2/2n5/8/4P3/2B5/8/K7 w - -", "e4", false, "two knights against the bishop: 3 + 1 is not below 3"},
    {"4k3/5n2/2n5/8/3PP3/8/8/K7 w - -", "e4", true, "two knights against the pawn d4: 1 + 1 is below 3"},
    {"4k3/8/8/8/8/8/4P3/K7 w - -", "a1", false, "the white king is not a unit here"},
    {"4k3/8/8/8/8/8/4P3/K7 w - -", "e8", false, "a black figure"},
};

TEST(WhiteUnitSafeMove, Table)
{
    for (const TSafeMoveCase& c : kCases) {
        TFenBoard b(c.Fen, 5);
        // Must be copied before the call, as it is the state the board has to return to.
        TChessboard before = *b;
        EXPECT_EQ(HasWhiteUnitSafeMove(*b, Sq(c.Unit)), c.Safe) << c.What;
        // The comparison spans the whole object, not only the squares, so a count or king square
        // left altered fails too. Being an EXPECT, it lets the later rows still run.
        EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before)) << c.What << ": the board was changed";
    }
}

} // namespace
