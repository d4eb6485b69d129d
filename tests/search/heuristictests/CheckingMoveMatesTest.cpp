// The mate tests of single checking moves that the mate in one with refused squares asks: the full make
// on a copy, and the quiet rook, bishop and knight checks judged on the board itself with the check state
// set by hand. A quiet check that uncovers a second line check is a double check, which neither a capture
// of the checker nor an interposition parries; a pinned figure that leaves its pin line never mates; and
// the board is left as it was, whatever the answer.
#include <cstring>

#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

enum class TTester { FullMake, Rook, Bishop, Knight };

struct TCheckCase {
    const char* Fen;
    TTester Tester;
    const char* From;
    const char* To;
    bool Mates;
    const char* What;
};

const TCheckCase kCheckCases[] = {
    // Rd4-d8+ opens the long diagonal of Ba1: Rc8xd8 would parry the rook alone, not both.
    {"2r4k/7p/8/8/3R4/8/8/B3K3 w - -", TTester::Rook, "d4", "d8", true, "rook check uncovering a bishop"},
    {"2r4k/7p/8/8/3R4/8/8/4K3 w - -", TTester::Rook, "d4", "d8", false, "the same rook check alone: Rc8xd8"},
    // Ne4-d6+ opens the e-file of Re1: Qa6xd6 does not parry the rook.
    {"3bkn2/3p4/q7/8/4N3/8/8/4R1K1 w - -", TTester::Knight, "e4", "d6", true, "knight check uncovering a rook"},
    {"3bkn2/3p4/q7/8/4N3/8/8/6K1 w - -", TTester::Knight, "e4", "d6", false, "the same knight check alone: Qa6xd6"},
    // Bd4-f6+ opens the d-file of Rd1: Qh6xf6 does not parry the rook.
    {"2rkr3/2p5/7q/8/3B4/8/8/3R2K1 w - -", TTester::Bishop, "d4", "f6", true, "bishop check uncovering a rook"},
    {"2rkr3/2p5/7q/8/3B4/8/8/6K1 w - -", TTester::Bishop, "d4", "f6", false, "the same bishop check alone: Qh6xf6"},
    // A back-rank mate that the pin forbids: Rc3 is pinned to Ka1 by Be5.
    {"7k/6pp/8/4b3/8/2R5/8/K7 w - -", TTester::Rook, "c3", "c8", false, "pinned rook leaving the pin line"},
    {"7k/6pp/8/8/8/2R5/8/K7 w - -", TTester::Rook, "c3", "c8", true, "the same rook unpinned mates"},
    // A checking capture is played in full on a copy, also when asked of a quiet-check member.
    {"6rk/6pp/8/8/8/8/8/K5R1 w - -", TTester::Rook, "g1", "g8", false, "Rxg8+ Kxg8"},
    {"6rk/6pp/8/8/8/8/8/K5R1 w - -", TTester::FullMake, "g1", "g8", false, "the same capture by the full make"},
    {"3r3k/6pp/8/8/8/8/8/K2R4 w - -", TTester::Rook, "d1", "d8", true, "Rxd8 mates"},
};

bool Ask(TChessboard& b, TTester tester, int ff, int fr, int tf, int tr)
{
    switch (tester) {
    case TTester::FullMake: return b.DoesWhiteFileRankMoveMate(ff, fr, tf, tr);
    case TTester::Rook: return b.DoesWhiteRookMoveMate(ff, fr, tf, tr);
    case TTester::Bishop: return b.DoesWhiteBishopMoveMate(ff, fr, tf, tr);
    case TTester::Knight: return b.DoesWhiteKnightMoveMate(ff, fr, tf, tr);
    }
    return false;
}

TEST(CheckingMoveMates, DoubleChecksPinsAndCaptures)
{
    for (const TCheckCase& c : kCheckCases) {
        TFenBoard b(c.Fen, 1);
        const int from = Sq(c.From), to = Sq(c.To);
        TChessboard before = *b;
        EXPECT_EQ(Ask(*b, c.Tester, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)), c.Mates) << c.What;
        // Figure codes, tracked fields and the check fields all as they were.
        EXPECT_EQ(std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&*b), sizeof before), 0) << c.What;
        // Whatever the tester, the answer is the one of playing the move.
        EXPECT_EQ(b->DoesWhiteFileRankMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)), c.Mates)
            << c.What << " (full make)";
    }
}

} // namespace
