// Hanging white figures, black figures under attack and safe captures: tables of cases.
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HangingFigures.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// The rows weigh what Black gives for what it takes. In row 2 the rook on b4 and the queen on d8
// both reach d4, so the king on e3 could not take back after the first capture. In row 3 the rook
// is gone, the king can recapture, and the queens are merely exchanged.
TEST(HangingFigures, WhiteFiguresBlackCanWin)
{
    struct TCase {
        const char* Fen;
        // One square at most: the functions under test return a single field, not a list.
        const char* Hanging;  // nullptr: none
        const char* Why;
    } cases[] = {
        {"k2q4/8/8/8/3Q4/8/8/3R3K w - - 0 1", nullptr, "the queen is attacked by the queen and defended by the rook"},
        {"k2q4/8/8/8/1r1Q4/4K3/8/8 w - - 0 1", "d4", "two attackers, only the white king defends"},
        {"k2q4/8/8/8/3Q4/4K3/8/8 w - - 0 1", nullptr, "one attacker of the same rank, the king defends"},
        {"7k/8/1b6/8/3R4/8/8/3Q3K w - - 0 1", "d4", "a rook taken by a bishop, whatever defends it"},
        {"7k/6N1/8/8/8/8/8/7K w - - 0 1", "g7", "the black king takes an undefended knight"},
        {"7k/6N1/8/8/8/8/1B6/7K w - - 0 1", nullptr, "the black king does not take a defended knight"},
        {"7k/8/8/3p4/4N3/8/8/3Q3K w - - 0 1", "e4", "a knight attacked by a pawn"},
        {"7k/8/8/3p4/4N3/8/8/1Q5K w - - 0 1", "e4", "queens first, then the knight"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        // 255 is the answer for "nothing hangs", so a null name has to be sorted out before Sq
        // reads it.
        const u8 expected = c.Hanging ? Sq(c.Hanging) : 255;
        EXPECT_EQ(FindHangingWhiteFigure(b), expected) << c.Why;
        EXPECT_EQ(FindHangingWhiteFigureWithQueenTest(b), expected) << "with White to move the queen test changes nothing: " << c.Why;
    }
}

// Each row asks both functions about the same position after the move. The knight on e4 hangs in
// all of them, so a different answer can come only from the queen test. In row 2 Ng1-f3 hits the
// queen on g5, which cannot take on f3, and the result turns from e4 to 255.
TEST(HangingFigures, QueenTestAfterWhiteMove)
{
    // Black to move after White's move; the knight on e4 is attacked by the pawn on d5.
    struct TCase {
        const char* Fen;
        const char* Move;
        const char* Hanging;  // with the queen test; nullptr: none
        const char* Why;
    } cases[] = {
        {"k7/8/8/3p3q/4N3/8/7P/K7 w - -", "h2h3", "e4", "the pawn that just moved does not attack the queen, which can take it"},
        {"k7/8/8/3p2q1/4N3/8/8/K5N1 w - -", "g1f3", nullptr, "the knight that moved attacks the queen, which cannot take it"},
        {"k6q/8/8/3p4/4N3/8/1R6/B5K1 w - -", "b2b1", nullptr, "the rook's move uncovers the bishop onto the queen"},
        {"kq6/8/8/3p3q/4N3/8/7P/K7 w - -", "h2h3", "e4", "two black queens"},
        {"k7/8/8/3p4/4N3/8/7P/K7 w - -", "h2h3", "e4", "no black queen"},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 5);
        TChessboard* after = PlayLine(*board, {c.Move});
        // A fatal check, because the next lines dereference the pointer; a failure here also ends
        // the test for the remaining rows.
        ASSERT_NE(after, nullptr) << c.Why;
        // The plain function takes no account of the attacked queen, so it must name e4 even in
        // the rows where the queen test answers 255.
        EXPECT_EQ(FindHangingWhiteFigure(*after), Sq("e4")) << c.Why;
        EXPECT_EQ(FindHangingWhiteFigureWithQueenTest(*after), c.Hanging ? Sq(c.Hanging) : 255) << c.Why;
    }
}

// A figure is listed when a capture gains something, and the flag grades it. The defended queen on
// d5 is listed with 1 against a rook but not against a queen; the undefended bishop is listed
// against a rook, with flag 0.
TEST(HangingFigures, BlackFiguresUnderWhiteAttack)
{
    struct TCase {
        const char* Fen;
        // Square and flag of each expected entry, compared by index, so a row with several entries
        // would also fix their order.
        std::vector<std::pair<const char*, int>> Listed;
        const char* Why;
    } cases[] = {
        {"8/8/4k3/3q4/8/8/8/K2R4 w - - 0 1", {{"d5", 1}}, "a defended queen attacked by a rook"},
        {"8/8/4k3/3q4/8/8/8/K2Q4 w - - 0 1", {}, "a defended queen attacked only by the queen"},
        {"k7/8/8/3r4/8/1B6/8/7K w - - 0 1", {{"d5", 1}}, "an undefended rook attacked by a bishop"},
        {"k7/8/8/3b4/8/8/8/3R2K1 w - - 0 1", {{"d5", 0}}, "an undefended bishop attacked by a rook only"},
        {"k7/8/4p3/3r4/2P5/8/8/7K w - - 0 1", {{"d5", 1}}, "a defended rook attacked by a free pawn"},
        {"k7/8/4p3/3n4/8/8/8/3R3K w - - 0 1", {}, "a defended knight attacked by a rook"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        // Sixteen entries hold every figure one side can have. The arrays start uninitialised, so
        // only the first n entries may be read.
        u8 fields[16], flags[16];
        const u32 n = ListBlackFiguresUnderWhiteAttack(b, fields, flags);
        // The sizes must agree before the loop, which indexes Listed up to n.
        ASSERT_EQ(n, c.Listed.size()) << c.Why;
        for (u32 i = 0; i < n; ++i) {
            EXPECT_EQ(fields[i], Sq(c.Listed[i].first)) << c.Why;
            EXPECT_EQ(flags[i], c.Listed[i].second) << c.Why;
        }
    }
}

// All five positions have the knight on e5 and the bishop on c3, so each answer depends on what is
// added: a defender, a pawn, a rook or the heuristic bit.
TEST(HangingFigures, SafeWinsOfBlackFigures)
{
    EXPECT_TRUE(CanWhiteWinBlackFigureSafely(PlainBoard("k7/8/8/4n3/8/2B5/8/7K w - - 0 1"))) << "an undefended knight";
    EXPECT_FALSE(CanWhiteWinBlackFigureSafely(PlainBoard("k7/8/3p4/4n3/8/2B5/8/7K w - - 0 1"))) << "defended, taken by a figure of its value";
    // The pawn on d4 also shuts the bishop's diagonal, so the answer rests on the pawn's capture
    // alone.
    EXPECT_TRUE(CanWhiteWinBlackFigureSafely(PlainBoard("k7/8/3p4/4n3/3P4/2B5/8/7K w - - 0 1"))) << "a pawn takes it";
    TChessboard sweeping = PlainBoard("k7/8/8/4n3/8/2B5/8/7K w - - 0 1");
    // Same position as the first check, where the bishop's capture counted; only this bit turns
    // the answer round.
    sweeping.Heur |= SH_SWEEPINGWHITEROOK;
    EXPECT_FALSE(CanWhiteWinBlackFigureSafely(sweeping)) << "under the sweeping rook only rooks capture";
    TChessboard rook = PlainBoard("k7/8/8/4n3/8/2B5/8/4R2K w - - 0 1");
    rook.Heur |= SH_SWEEPINGWHITEROOK;
    EXPECT_TRUE(CanWhiteWinBlackFigureSafely(rook)) << "the rook may take";
}

TEST(HangingFigures, SafeCapturesWithThreat)
{
    TFenBoard check("7k/8/8/7b/8/8/8/K6R w - - 0 1", 9);
    EXPECT_TRUE(HasSafeWhiteCaptureWithThreat(*check)) << "Rxh5+";
    TFenBoard defended("7k/8/6p1/7b/8/8/8/K6R w - - 0 1", 9);
    EXPECT_FALSE(HasSafeWhiteCaptureWithThreat(*defended)) << "the pawn takes back";
    // The bishop on b2 is undefended, so taking it costs nothing: the answer is false for want of
    // a threat, not of safety.
    TFenBoard quiet("7k/8/8/8/8/8/1b6/K2R4 w - - 0 1", 9);
    EXPECT_FALSE(HasSafeWhiteCaptureWithThreat(*quiet)) << "Kxb2 neither checks nor threatens mate";
}

// The last argument is the square of the figure to leave out. On b1 the rook from d1 still counts,
// through the empty c1, when a1 is excluded; on a5 nothing remains.
TEST(HangingFigures, FieldAttackedByAnotherWhiteFigure)
{
    const TChessboard b = PlainBoard("k7/8/8/8/8/8/8/R2R3K w - - 0 1");
    EXPECT_TRUE(IsFieldAttackedByOtherWhiteFigure(b, (i8)Sq("b1"), Sq("a1"))) << "two attackers, one of them excluded";
    EXPECT_FALSE(IsFieldAttackedByOtherWhiteFigure(b, (i8)Sq("a5"), Sq("a1"))) << "the only attacker is excluded";
    EXPECT_TRUE(IsFieldAttackedByOtherWhiteFigure(b, (i8)Sq("d5"), Sq("a1"))) << "another figure";
    EXPECT_FALSE(IsFieldAttackedByOtherWhiteFigure(b, (i8)Sq("e5"), Sq("a1"))) << "no attacker";
}

} // namespace
