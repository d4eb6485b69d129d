// Queen mobility, pin lines and promotion guards; the fences around the black king and the supported
// approaches; the reduction to a global-register position and the closing material tests.
#include <cstring>
#include <string>

#include "bench/BenchPosition.h"
#include "core/PlyStack.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/quickmates/GlobalRegisterReduction.h"
#include "search/boardtests/QueenPinPromotionTests.h"
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

// One row of a table test: Fen is set up, Expected is compared with the predicate's answer, and
// Why is printed on a mismatch. Tests that also need squares declare a wider local struct instead.
struct TBoardCase {
    const char* Fen;
    bool Expected;
    const char* Why;
};

// A queen that gives check does not count, so a position fails when no other queen is left. In the
// first row the queen on a6 checks a8 up the file and the one on h1 along the long diagonal, which
// leaves none. The queen on g1 in the third row bears on a7, not on a8, and counts.
TEST(QueenMobility, CheckingQueensAreLeftOut)
{
    const TBoardCase cases[] = {
        {"k7/8/Q7/8/8/8/8/4K2Q b - - 0 1", false, "double check by two queens"},
        {"k7/8/Q7/8/8/8/8/4K3 b - - 0 1", false, "the only queen gives check"},
        {"k7/8/8/8/8/8/8/4K1Q1 b - - 0 1", true, "Black to move out of check, the queen is free"},
        {"7k/8/8/8/8/8/8/1Q2K3 w - - 0 1", true, "White to move with a free queen"},
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", false, "no queen"},
    };
    for (const TBoardCase& c : cases) {
        TBenchPosition position;
        std::string error;
        // A position that cannot be set up ends the test here, because the predicate would have no
        // meaningful board to judge. The EXPECT after it lets the remaining rows run after a wrong
        // answer.
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        EXPECT_EQ(CanSomeWhiteQueenMoveSafely(position.Root()), c.Expected) << c.Why;
    }
}

// The bishop on d2 stands between its king on d1 and the rook on d8. The test fixes two
// conditions: nothing between the figure and its king, and a target sharing a rank, file or
// diagonal with the figure.
TEST(PinLines, AMarkedFigureOnAnOpenLineToItsKingMayTake)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("3r1k2/8/8/8/8/8/3B4/3K4 w - - 0 1", 3, error)) << error;
    const TChessboard& b = position.Root();
    EXPECT_TRUE(CanPinnedFigureReachField(b, Sq("d2"), Sq("e3"))) << "the pin line is not asked";
    // d5 lies on the bishop's file, where a bishop cannot move, and still passes: the answer
    // follows the common line, not the figure's own way of moving. f3, two files and one rank
    // away, shares no line and fails.
    EXPECT_TRUE(CanPinnedFigureReachField(b, Sq("d2"), Sq("d5")));
    EXPECT_FALSE(CanPinnedFigureReachField(b, Sq("d2"), Sq("f3"))) << "no common line";
    // Here the bishop is on d3 and a pawn on d2 closes the file to the king. Both targets fail,
    // even e4, which is the bishop's diagonal neighbour.
    TBenchPosition blocked;
    ASSERT_TRUE(blocked.SetUp("3r1k2/8/8/8/8/3B4/3P4/3K4 w - - 0 1", 3, error)) << error;
    EXPECT_FALSE(CanPinnedFigureReachField(blocked.Root(), Sq("d3"), Sq("e4"))) << "a pawn between the bishop and its king";
    EXPECT_FALSE(CanPinnedFigureReachField(blocked.Root(), Sq("d3"), Sq("d5")));
}

// Black's pawn on a2 wants a1, which the knight on b3 covers. Going to c1 gives up that cover
// quietly, while d4 attacks the king on e6 and so gains a tempo. In the last two rows a white rook
// does the guarding or blocking, so the knight is free to go.
TEST(PromotionGuard, TheOnlyGuardMayLeaveOnlyWithCheck)
{
    const struct {
        const char* Fen;
        const char* From;
        const char* To;
        bool Keeps;
        const char* Why;
    } cases[] = {
        {"8/8/4k3/8/8/1N6/p7/7K w - - 0 1", "b3", "c1", false, "the knight leaves a1 without check"},
        {"8/8/4k3/8/8/1N6/p7/7K w - - 0 1", "b3", "d4", true, "the knight leaves with check"},
        {"8/8/4k3/8/8/1N6/p7/R6K w - - 0 1", "b3", "c1", true, "a1 is occupied: the pawn cannot promote there"},
        {"8/8/4k3/8/8/1N6/p7/1R5K w - - 0 1", "b3", "c1", true, "the rook on b1 guards a1 as well"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        TChessboard& b = position.Root();
        // The figure fields are rebuilt before the copy is taken. In the opposite order the
        // comparison below would count the rebuild's own writes as changes made by the predicate.
        b.RebuildWhiteFigureFields();
        const TChessboard before = b;
        EXPECT_EQ(DoesWhiteMoveKeepPromotionGuard(b, Sq(c.From), Sq(c.To)), c.Keeps) << c.Why;
        // The whole board object is compared, not just its squares, so a bookkeeping value left
        // altered by a trial move fails the test too.
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0) << "the board is restored: " << c.Why;
    }
}

// With the king on e5, a rook on c5 fences it although a pawn stands on d5, since only the
// distance of two files matters on the king's own rank. A rook on c1 instead needs c2 to c5 open,
// and the pawn on c3 spoils that.
TEST(BlackKingFences, RooksAndQueensTwoLinesAway)
{
    const TBoardCase cases[] = {
        {"8/8/8/2Rpk3/8/8/8/4K3 w - - 0 1", true, "on the king's rank two files away"},
        {"8/8/8/1R1pk3/8/8/8/4K3 w - - 0 1", false, "three files away"},
        {"8/8/8/4k3/8/8/8/2R1K3 w - - 0 1", true, "its file open up to the king's rank"},
        {"8/8/8/4k3/8/2p5/8/2R1K3 w - - 0 1", false, "a pawn closes the file"},
        {"8/8/8/4k3/8/8/8/4K1Q1 w - - 0 1", true, "a queen two files away, file open"},
    };
    for (const TBoardCase& c : cases) {
        // Each position is judged twice, with rebuilt figure fields and with FigureFieldsValid
        // cleared, and both ways must agree. The board is set up anew each time, so nothing
        // rebuilt in one pass reaches the other.
        for (bool tracked : {false, true}) {
            TBenchPosition position;
            std::string error;
            ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
            TChessboard& b = position.Root();
            if (tracked) b.RebuildWhiteFigureFields();
            else b.FigureFieldsValid = 0;
            EXPECT_EQ(IsWhiteQueenOrRookFencingBlackKing(b), c.Expected) << c.Why << (tracked ? " (tracked)" : "");
        }
    }
}

// The queen on a7 can run along the seventh rank to g7, next to the king on h8. That counts when
// White covers g7 and Black's other figures do not: in the third row king and bishop both support
// g7, yet the knight on e6 still refuses it.
TEST(BlackKingFences, SupportedApproachToTheBlackKing)
{
    const struct {
        const char* Fen;
        const char* Unit;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/Q7/5K2/8/8/8/8/8 w - - 0 1", "a7", true, "g7 is covered by the white king"},
        {"7k/Q7/4nK2/8/8/8/8/8 w - - 0 1", "a7", false, "the black knight covers g7"},
        {"7k/Q7/4nK1B/8/8/8/8/8 w - - 0 1", "a7", false, "the knight covers g7 however often White supports it"},
        {"7k/Q7/8/8/8/8/8/K7 w - - 0 1", "a7", false, "no support"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        const TChessboard before = position.Root();
        EXPECT_EQ(TestWhiteFiguresAroundBlackKing(position.Root(), Sq(c.Unit)), c.Expected) << c.Why;
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof(TChessboard)), 0);
    }
}

// In the first row the rook on g1 takes g7 and g8 from the king on h8, leaving h7 as the one free
// square. In the third, the king on d5 has eight neighbours and the queen on a1 covers d4 and e5,
// so six stay free.
TEST(BlackKingFences, SurroundedKingNeedsFewFreeSquares)
{
    const TBoardCase cases[] = {
        {"qqr4k/8/8/8/8/8/Q7/4K1RN w - - 0 1", true, "one free square, support and enough black material"},
        {"qqr4k/8/8/8/8/8/Q7/4K1R1 w - - 0 1", false, "two officers without a minor figure: no support"},
        {"qqr5/8/8/3k4/8/8/P7/QR2K2R w - - 0 1", false, "six free squares"},
        {"7k/8/8/8/8/8/Q7/4K1RN w - - 0 1", false, "Black's material is below White's"},
    };
    for (const TBoardCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        EXPECT_EQ(CanAssertBlackKingSurrounded(position.Root()), c.Expected) << c.Why;
    }
}

// Distances are taken between rook and king. With the rook on c8 and the king on e8 a knight on d6
// would hit both, so two files are refused while White has a knight; b8 is out of reach of that
// fork. A shared diagonal such as c6, d7, e8 would let a bishop bear on both.
TEST(ClosingMaterial, BlackRookAgainstWhiteMinors)
{
    const TBoardCase cases[] = {
        {"1r2k3/8/8/8/8/8/8/B2NK3 w - - 0 1", true, "three files from its king on the king's rank"},
        {"2r1k3/8/8/8/8/8/8/B2NK3 w - - 0 1", false, "two files away: a knight fork"},
        {"2r1k3/8/8/8/8/8/8/B3K3 w - - 0 1", true, "two files away without a white knight"},
        {"3rk3/8/8/8/8/8/8/B2NK3 w - - 0 1", false, "next to its king"},
        {"4k3/8/2r5/8/8/8/8/B2NK3 w - - 0 1", false, "on its king's diagonal"},
        {"4k3/8/8/8/8/8/1r6/3NK1B1 w - - 0 1", false, "attacked by the knight"},
    };
    for (const TBoardCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        EXPECT_EQ(IsBlackRookSafeFromWhiteMinors(position.Root()), c.Expected) << c.Why;
    }
}

// Three positions that must be refused, each for a reason of its own. In the second, the pawn on
// d5 is the only man between the bishop on b7 and the king on g2, so it is pinned and has to stay.
TEST(GlobalRegisterReduction, PawnsNextToTheKingStay)
{
    const char* const fens[] = {
        "8/8/8/8/8/6pp/6pk/R3K3 w - - 0 1",    // only pawns next to the black king
        "8/1B6/8/3p4/8/8/6k1/R3K3 w - - 0 1",  // the pawn is pinned on the king's diagonal
        "8/8/8/8/8/8/3P2pk/R3K3 w - - 0 1",    // White has a pawn
    };
    for (const char* fen : fens) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(fen, 21, error)) << fen << ": " << error;
        const TChessboard before = position.Root();
        EXPECT_FALSE(IsReducibleToGlobalRegisterPosition(position.Root())) << fen;
        // Only the 64 squares are compared here, because the point is that a refused reduction
        // leaves the men where they stood.
        EXPECT_EQ(std::memcmp(before.Fields, position.Root().Fields, 64), 0) << "no pawn was taken off: " << fen;
    }
}

// Qc7 covers b8, b7 and a7 but not a8, so Black is left without a move and without check. A lone
// rook cannot do this: on the b-file it leaves a7, and on b7 the king simply takes it.
TEST(GlobalRegisterReduction, StalemateByAWhiteMove)
{
    const TBoardCase cases[] = {
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", true, "Qc7 stalemates"},
        {"k7/8/8/8/8/8/8/1R4K1 w - - 0 1", false, "the king always keeps a square"},
    };
    for (const TBoardCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        EXPECT_EQ(CanWhiteStalemateBlack(position.Root()), c.Expected) << c.Why;
    }
}

} // namespace
