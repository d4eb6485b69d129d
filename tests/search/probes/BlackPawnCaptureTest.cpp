// The black pawn evaluation: one table of positions through its branches, for the plain evaluation
// and for the class twin.
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Runs a table of positions through the plain evaluation and its twin, which also writes a class
// byte, then tries rank zero on its own. A row holds a verdict for each function because they can
// differ: two rows expect PAWN_LOST from the plain one and PAWN_KEPT_ON from the twin. Both calls
// share one board, so the second relies on the first having put everything back.
struct TPawnCase {
    const char* Name;
    const char* Fen;
    const char* Pawn;
    u8 Plain;
    u8 Twin;
    int Class;  // -1: the class byte stays untouched
};

TEST(BlackPawnCapture, Branches)
{
    const TPawnCase cases[] = {
        {"takes an undefended figure on the first rank", "7k/8/8/8/8/8/1p6/N3K3 b - -", "b2", PAWN_GOOD, PAWN_GOOD, -1},
        {"the figure is defended and the run is blocked", "7k/8/8/8/8/8/1p6/NR2K3 b - -", "b2", PAWN_LOST, PAWN_LOST, -1},
        {"a free run with Black to move", "7k/8/8/8/2p5/8/8/4K3 b - -", "c4", PAWN_GOOD, PAWN_GOOD, -1},
        {"a black pawn ahead on the file", "7k/8/8/8/2p5/8/2p5/4K3 b - -", "c4", PAWN_LOST, PAWN_LOST, -1},
        {"the white king next to the undefended pawn", "7k/8/8/8/8/2K5/2p5/8 w - -", "c2", PAWN_LOST, PAWN_KEPT_ON, -1},
        {"two officers, one attacks the pawn", "7k/8/8/8/8/8/2p3R1/4K2B w - -", "c2", PAWN_LOST, PAWN_KEPT_ON, -1},
        {"one officer, a black pawn defends", "7k/8/8/8/8/1p6/2p3R1/7K w - -", "c2", PAWN_DOUBTFUL, PAWN_DOUBTFUL, -1},
        {"no white attacker: the run decides", "7k/8/8/8/8/8/2p5/7K w - -", "c2", PAWN_GOOD, PAWN_GOOD, -1},
        {"a knight on the promotion square, pawn two steps away", "7k/8/8/8/8/2p5/8/2N1K3 b - -", "c3", PAWN_LOST, PAWN_LOST, 1},
        {"one officer covers the promotion square, a black rook defends it", "7k/8/8/8/8/2p5/8/r2R2K1 b - -", "c3",
         PAWN_DOUBTFUL, PAWN_DOUBTFUL, -1},
        {"one officer covers the promotion square alone", "7k/8/8/8/8/2p5/8/3R2K1 b - -", "c3", PAWN_LOST, PAWN_LOST, 1},
        {"the white king blocks the file", "7k/8/8/8/8/2p5/8/2K5 b - -", "c3", PAWN_LOST, PAWN_LOST, -1},
    };
    for (const auto& c : cases) {
        // The letter after the first space of the FEN is the side to move: w gives the board 5
        // plies, b gives 6.
        TFenBoard b(c.Fen, c.Fen[std::string(c.Fen).find(' ') + 1] == 'w' ? 5 : 6);
        const TChessboard before = *b;
        const int sq = Sq(c.Pawn);
        EXPECT_EQ(EvaluateBlackPawnCaptureOnField(*b, (u8)SquareFile(sq), (i8)SquareRank(sq)), c.Plain) << c.Name;
        // 77 marks the byte as unwritten. No row expects 77 as a class, so a stray write shows up
        // in rows with -1, and a missing write shows up in rows with 1.
        u8 pawnClass = 77;
        EXPECT_EQ(EvaluateBlackPawnCaptureOnFieldWithClass(*b, (u8)SquareFile(sq), (i8)SquareRank(sq), &pawnClass), c.Twin) << c.Name;
        EXPECT_EQ(pawnClass, c.Class < 0 ? 77 : c.Class) << c.Name;
        EXPECT_EQ(0, memcmp(&before, &*b, sizeof before)) << c.Name << ": the board was changed";
    }
}

TEST(BlackPawnCapture, RankZeroWithoutCaptureKeepsTheStart)
{
    // No pawn stands on this board: file 2, rank 0 is the empty square c1. The evaluation works
    // from the coordinates it is given and must still answer PAWN_GOOD.
    TFenBoard b("7k/8/8/8/8/8/8/4K3 b - -", 6);
    EXPECT_EQ(EvaluateBlackPawnCaptureOnField(*b, 2, 0), PAWN_GOOD);
}

} // namespace
