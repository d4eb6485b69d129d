// Pawn mobility and blockade tests and the moved pawn's free run: tables of hand positions.
#include <cstring>

#include "search/shortsearches/FreeRunnerTests.h"
#include "search/pawnraces/PawnMobilityTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Runs the pawn mobility, blockade and free-run predicates over tables of FEN positions. Each test
// builds a fresh board for a case, calls one predicate or a closely related pair, and compares the
// answer with the row's expected value; the row's Why text is printed when they differ. Cases
// share no state, so rows can be added or moved freely. Squares are written by name and turned
// into field numbers by Sq, while files and ranks passed as plain numbers count from zero, so 3 is
// the d-file and rank 6 is the seventh.
TEST(PawnMobilityTests, AdvanceableBlackPawn)
{
    struct TCase {
        const char* Fen;
        // NoSquare stands for "no such pawn". In the pinned row the bishop on d2, the pawn on f4
        // and the king on g5 share a diagonal, so pushing to f3 would expose the king; taking the
        // bishop away turns the answer into f4.
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/3p4/8/8/8/K7 w - - 0 1", NoSquare, "a pawn on the fifth rank is never examined"},
        {"k7/8/8/8/3p4/8/8/K7 w - - 0 1", Sq("d4"), "a free pawn on the fourth rank"},
        {"8/8/8/6k1/5p2/8/3B4/K7 w - - 0 1", NoSquare, "the pawn is pinned along the diagonal"},
        {"8/8/8/6k1/5p2/8/8/K7 w - - 0 1", Sq("f4"), "the same pawn unpinned"},
        {"k7/8/8/3p4/8/8/6p1/K7 w - - 0 1", Sq("g2"), "the lower pawn comes first"},
    };
    for (const TCase& c : cases) EXPECT_EQ(FindAdvanceableBlackPawn(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

TEST(PawnMobilityTests, BlockedPawnsAndPawnsBelow)
{
    struct TCase {
        const char* Fen;
        i8 File;
        // False covers different situations: no black pawn on the file, nothing below it, or a
        // blocker beside which the pawn can capture. In the second row d5 is stopped by d4 but can
        // take the knight on c4.
        bool Blocked;
        const char* Why;
    } cases[] = {
        {"k7/8/8/3p4/3P4/8/8/K7 w - - 0 1", 3, true, "d5 stands on d4's pawn"},
        {"k7/8/8/3p4/2NP4/8/8/K7 w - - 0 1", 3, false, "a white knight beside the blocker"},
        {"k7/8/8/3p4/3n4/8/8/K7 w - - 0 1", 3, true, "a black blocker counts as well"},
        {"k7/8/8/3p4/8/8/8/K7 w - - 0 1", 3, false, "nothing below the pawn"},
        {"k7/8/8/3p4/3P4/8/8/K7 w - - 0 1", 4, false, "no pawn on the file"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsBlackPawnBlockedOnFile(PlainBoard(c.Fen), c.File), c.Blocked) << c.Why;

    // The d-file holds a black pawn on d7, a white knight on d5 and a white pawn on d3, so one
    // board serves scans from several starting ranks.
    const TChessboard b = PlainBoard("k7/3p4/8/3N4/8/3P4/8/K7 w - - 0 1");
    u8 flag = 0;
    // The result is the rank of the pawn found, and 0 can mean "none" because no pawn ever stands
    // on the first rank.
    EXPECT_EQ(FindPawnBelowOnFile(b, 3, 0, &flag), 0) << "nothing below the first rank";
    EXPECT_EQ(flag, 0);
    // The scan starts below the given rank: from rank 6 it skips d7's own pawn, passes the knight
    // on d5 and stops at d3, which is rank 2.
    EXPECT_EQ(FindPawnBelowOnFile(b, 3, 6, &flag), 2) << "the white pawn on d3, past the knight";
    EXPECT_EQ(flag, 1) << "the knight on the way";
    // Cleared by hand, since the previous call left it at 1 and that value would otherwise be
    // taken for this call's finding.
    flag = 0;
    EXPECT_EQ(FindPawnBelowOnFile(b, 3, 4, &flag), 2);
    EXPECT_EQ(flag, 0) << "nothing but the pawn met";
    // Starting on d3 itself finds nothing, as the pawn on the starting rank is not part of the
    // scan.
    EXPECT_EQ(FindPawnBelowOnFile(b, 3, 2, &flag), 0) << "no pawn below d3";
    EXPECT_EQ(flag, 0);
}

// The question is whether Black has no move once a listed white figure stands directly below the
// pawn. With the king on h8, the pawn on h7 and White's king on g6, a knight going from g4 to h6
// covers g8, and g7 is covered already, so Black is stuck. A rook on h6 does not cover g8, and one
// failing figure in the list makes the whole answer false.
TEST(PawnMobilityTests, BlackImmobileAfterPawnBlock)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        std::vector<const char*> Blockers;
        bool Immobile;
        const char* Why;
    } cases[] = {
        {"7k/7p/6K1/8/6N1/8/8/R7 b - - 0 1", "h7", {"g4"}, true, "the knight on h6 takes g8 from the king"},
        {"7k/7p/6K1/8/6N1/8/8/R7 b - - 0 1", "h7", {"a1"}, false, "a rook on h6 leaves g8 free"},
        {"7k/7p/6K1/8/6N1/8/8/R7 b - - 0 1", "h7", {"g4", "a1"}, false, "each listed figure is tried: the rook fails"},
        {"7k/7p/6K1/8/6N1/8/8/R7 b - - 0 1", "h7", {}, true, "an empty list: only the material is tested"},
        {"7k/7p/6K1/8/6N1/8/8/r7 b - - 0 1", "h7", {"g4"}, false, "Black has an officer"},
        {"7k/7p/6KN/8/8/8/8/8 b - - 0 1", "h7", {"h6"}, false, "the square below the pawn is occupied already"},
        // The pawn b5 is stuck on b4 and could take the knight on c4: excused for a list of that field alone.
        {"7k/7p/6K1/1p6/1PN5/8/8/R7 b - - 0 1", "h7", {"c4"}, true, "the other pawn's capture is onto the only listed field"},
        {"7k/7p/6K1/1p6/1PN5/8/8/R7 b - - 0 1", "h7", {"c4", "a1"}, false, "with two listed fields the capture is a move"},
        {"7k/7p/6K1/1p6/2N5/8/8/R7 b - - 0 1", "h7", {"c4"}, false, "the other pawn can push"},
        // The white king blocks: its cover is judged from h6, where it went, not from g5.
        {"7k/7p/8/6K1/2B5/8/8/8 b - - 0 1", "h7", {"g5"}, true, "the king on h6 takes g7 and h7, the bishop g8"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        // The comparison after the calls needs this copy: the board must come back byte for byte
        // the same, even if a figure is moved on it during the analysis.
        const TChessboard before = b;
        std::vector<u8> fields;
        for (const char* s : c.Blockers) fields.push_back(Sq(s));
        const u8 p = Sq(c.Pawn);
        // For an empty list data() may be null, so the count of 0 has to keep the pointer from
        // being read.
        EXPECT_EQ(IsBlackImmobileAfterPawnBlock(b, (i8)SquareFile(p), (i8)SquareRank(p), fields.data(), (u8)fields.size()), c.Immobile) << c.Why;
        // The single-field variant must agree with the list variant for a list of one; other
        // lengths have no counterpart there.
        if (fields.size() == 1) {
            EXPECT_EQ(IsBlackImmobileAfterPawnBlockFromField(b, (i8)SquareFile(p), (i8)SquareRank(p), fields[0]), c.Immobile) << c.Why;
        }
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.Why;
    }
}

// Another white pawn counts only from the field's own rank upwards: for e4 a pawn on a2 is ignored
// and one on a5 is used. Both the push and the capture are tried, so a5 with a6 covered by the
// rook still has a safe move while b6 is undefended.
TEST(PawnMobilityTests, OtherWhitePawnSafeMove)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Safe;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/4P3/8/P7/K7 w - - 0 1", "e4", false, "the a-pawn stands below e4's rank"},
        {"k7/8/8/P7/4P3/8/8/K7 w - - 0 1", "e4", true, "a5-a6 is safe"},
        {"k7/8/8/8/8/8/P3P3/K7 w - - 0 1", "e2", true, "a pawn on the same rank counts"},
        {"k7/8/8/8/8/8/4P3/K7 w - - 0 1", "e2", false, "no other pawn"},
        {"k7/r7/1p6/P7/4P3/8/8/K7 w - - 0 1", "e4", true, "a6 is covered, but a5 takes the undefended pawn on b6"},
        {"k7/r1p5/1p6/P7/4P3/8/8/K7 w - - 0 1", "e4", false, "a6 is covered and c7 defends b6"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasOtherWhitePawnSafeMove(PlainBoard(c.Fen), Sq(c.Field)), c.Safe) << c.Why;
}

TEST(PawnMobilityTests, UndefendedBlackPawnPaths)
{
    struct TCase {
        const char* Fen;
        // A pawn defended by another black pawn belongs in neither set, as d5 does with e6 behind
        // it. Both sides are compared as sets, so the order in which fields are collected is free.
        std::set<int> Stopped, Free;
        const char* Why;
    } cases[] = {
        {"k7/8/8/3p4/8/8/8/K7 w - - 0 1", {}, {Sq("d5")}, "an open file down to d1"},
        {"k7/8/8/3p4/8/7R/8/K7 w - - 0 1", {Sq("d5")}, {}, "the rook covers d3"},
        {"k7/8/4p3/3p4/8/8/8/K7 w - - 0 1", {}, {Sq("e6")}, "d5 is defended and left out"},
        {"k7/8/8/3p4/8/2P5/8/K7 w - - 0 1", {Sq("d5")}, {}, "a white pawn beside d3"},
        {"k7/8/8/3p4/8/3K4/8/8 w - - 0 1", {}, {Sq("d5")}, "the white king on the file does not stop it"},
    };
    for (const TCase& c : cases) {
        TFieldList<23> stopped, free;
        ClassifyUndefendedBlackPawnPaths(PlainBoard(c.Fen), stopped, free);
        EXPECT_EQ(Squares(stopped.Fields, stopped.Count), c.Stopped) << c.Why;
        EXPECT_EQ(Squares(free.Fields, free.Count), c.Free) << c.Why;
    }
}

// The field lies directly under the black pawn column. From d3 the pawns on d4 and d5 are
// examined, and an officer supporting either one is enough; from d2 the empty d3 ends the matter
// although the same bishop and pawns are there.
TEST(PawnMobilityTests, BlackPawnColumnSupported)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Supported;
        const char* Why;
    } cases[] = {
        {"k7/8/2b5/3p4/3p4/8/8/K7 w - - 0 1", "d3", true, "the bishop on c6 stands beside d5"},
        {"k7/8/8/3p4/3p4/8/8/K7 w - - 0 1", "d3", false, "no officer"},
        {"k7/8/8/3p4/3p1n2/8/8/K7 w - - 0 1", "d3", true, "a knight's jump from d5"},
        {"k7/8/8/3p1n2/3p4/8/8/K7 w - - 0 1", "d3", true, "a knight's jump from d4"},
        {"k7/8/2b5/3p4/3p4/8/8/K7 w - - 0 1", "d2", false, "d3 above d2 holds no black pawn"},
        {"k7/8/8/3pr3/3p4/8/8/K7 w - - 0 1", "d3", true, "a rook beside d5"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsBlackPawnColumnSupported(PlainBoard(c.Fen), Sq(c.Field)), c.Supported) << c.Why;
}

TEST(FreeRunnerTests, MovedWhitePawn)
{
    struct TCase {
        const char* Fen;
        // The rank the pawn came from, not a square: for e4, 1 is the double step and 2 the single
        // step. The FEN already shows the pawn on its new field with Black to move.
        u8 From;
        const char* To;
        bool Free;
        const char* Why;
    } cases[] = {
        {"8/4P3/8/8/8/8/8/k6K b - - 0 1", 5, "e7", true, "one rank left to scan"},
        {"4k3/4P3/8/8/8/8/8/7K b - - 0 1", 5, "e7", false, "the black king on the promotion field"},
        {"8/8/8/8/4P3/8/1k6/7K b - - 0 1", 1, "e4", true, "a double step: the king is one step too far"},
        {"8/8/8/8/4P3/8/1k6/7K b - - 0 1", 2, "e4", true, "a single step to the same field: the same distance"},
        {"8/8/8/8/4P3/1k6/8/7K b - - 0 1", 1, "e4", false, "the king inside the square"},
        {"8/8/8/8/4P3/1k6/8/7K b - - 0 1", 2, "e4", false, "the same after a single step"},
        {"8/8/k7/8/4P3/8/8/R6K b - - 0 1", 2, "e4", true, "inside the square four files away: a rook lets the path decide"},
        {"8/8/k7/8/4P3/8/8/7K b - - 0 1", 2, "e4", false, "the same king without a white rook"},
        {"8/8/8/8/3pP3/8/8/k6K b - - 0 1", 2, "e4", true, "a black pawn beside the pawn's own field is not on its path"},
        {"8/8/8/3p4/4P3/8/8/k6K b - - 0 1", 2, "e4", false, "a black pawn beside e5"},
        {"8/8/3p4/8/4P3/8/8/k6K b - - 0 1", 2, "e4", false, "a black pawn beside the path on d6"},
        {"r7/8/8/8/4P3/8/8/k6K b - - 0 1", 2, "e4", false, "a black rook"},
    };
    // Black replies first, so the king gains a step. From e4 the pawn needs four more moves; a
    // king on b3 is five steps from e8 and arrives in time, while one on b2 needs six and is too
    // late.
    for (const TCase& c : cases) {
        const u8 to = Sq(c.To);
        EXPECT_EQ(IsMovedWhitePawnFreeRunner(PlainBoard(c.Fen), c.From, (i8)SquareFile(to), (u8)SquareRank(to)), c.Free) << c.Why;
    }
}

// Here the king gets no extra step, whichever side the FEN has to move. From a6 it needs four
// steps to e8 against three pawn moves from e5, which counts as outside the square even with Black
// to move. A king inside the square may still be shut out by a rook's file, provided it cannot
// capture the rook and walk round.
TEST(FreeRunnerTests, WhitePawnWhereItStands)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Free;
        const char* Why;
    } cases[] = {
        {"8/8/1k6/8/4P3/8/8/3RK3 w - - 0 1", "e4", true, "inside the square, but the guarded rook's file keeps the king off the e-file"},
        {"8/8/1k6/8/4P3/8/8/3R3K w - - 0 1", "e4", false, "the king walks round to take the unguarded rook and on to the e-file"},
        {"8/8/1k6/8/4P3/8/8/7K w - - 0 1", "e4", false, "the same king walks onto the e-file"},
        {"8/8/3k4/8/4P3/8/8/3R3K w - - 0 1", "e4", false, "inside the square on the next file"},
        {"8/8/k7/4P3/8/8/8/7K b - - 0 1", "e5", true, "outside the square: the side to move is not counted"},
        {"8/8/8/k7/4P3/8/8/7K w - - 0 1", "e4", false, "on the square's edge: the king reaches the e-file"},
        {"k7/8/8/4P3/8/8/8/7K w - - 0 1", "e5", true, "outside the square on its own rank"},
        {"k7/8/8/4P3/8/8/8/n6K w - - 0 1", "e5", false, "a black knight"},
        {"k7/8/3p4/4P3/8/8/8/7K w - - 0 1", "e5", false, "a black pawn beside the path"},
        {"k7/8/4P3/4P3/8/8/8/7K w - - 0 1", "e5", false, "a white pawn in front"},
        {"k7/8/8/3pP3/8/8/8/7K w - - 0 1", "e5", true, "a black pawn beside the pawn itself is not on its path"},
    };
    for (const TCase& c : cases) {
        const u8 sq = Sq(c.Pawn);
        EXPECT_EQ(IsWhitePawnFreeRunner(PlainBoard(c.Fen), SquareFile(sq), SquareRank(sq)), c.Free) << c.Why;
    }
}

}  // namespace
