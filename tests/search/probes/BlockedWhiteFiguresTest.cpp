// Blocked and shut-in white figures, lines that can be cleared and the two knight tests: tables of small
// positions with the answer each must give.
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/BlockedWhiteFigures.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Puts small positions to the blocking, shut-in, line-clearing and knight predicates and compares
// each answer with the table. A new board is built for every row or call, so nothing carries over
// from one row to the next. This struct serves the tables with one square and one answer; tests
// that need two answers or two squares declare their own row type. The square is the one the
// judged figure stands on, except in the last table, where it is the knight's destination.
struct TSquareCase {
    const char* Name;
    const char* Fen;
    const char* Square;
    bool Expected;
};

TEST(BlockedWhiteFigures, BlockedByOwnFigures)
{
    // Expected answers without and with the white king counting as taking its square.
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* Square;
        bool Plain;
        // Counting the king's square as taken can only remove free squares, so a row with Plain
        // true must have this true as well.
        bool OrKing;
    };
    // The knight on a1 shows the difference between the two answers. It can jump only to b3 and
    // c2: with white pawns on both, both answers are true; with the king on c2, that jump counts
    // as taken only for the second function.
    const TCase cases[] = {
        {"rook behind its pawn and bishop", "7k/8/8/8/8/8/P7/RB2K3 w - -", "a1", true, true},
        {"rook with its king beside it", "7k/8/8/8/8/8/P7/RK6 w - -", "a1", false, true},
        {"rook with a free square", "7k/8/8/8/8/8/P7/R3K3 w - -", "a1", false, false},
        // a1 is free but stands next to the black king, and nothing else of White covers it.
        {"bishop beside the black king", "8/8/8/8/8/P1P5/kB6/2B4K w - -", "b2", true, true},
        {"bishop whose free square a knight covers", "8/8/8/8/8/PNP5/kB6/2B4K w - -", "b2", false, false},
        // The edge rule is for diagonal steps only: a rook's free edge square next to the black king frees it.
        {"rook beside the black king", "8/8/8/8/8/8/kPB5/1R5K w - -", "b1", false, false},
        {"rook beside the black king, its other steps taken", "8/8/8/8/8/8/kPB5/1RB4K w - -", "b1", false, false},
        {"queen with its diagonal free", "6k1/8/8/8/8/8/P7/QB2K3 w - -", "a1", false, false},
        {"queen with every step taken", "7k/8/8/8/8/8/PP6/QB2K3 w - -", "a1", true, true},
        {"knight with every jump taken", "7k/8/8/8/8/1P6/2P5/N3K3 w - -", "a1", true, true},
        {"knight with its king on a jump square", "7k/8/8/8/8/1P6/2K5/N7 w - -", "a1", false, true},
        {"knight with a free jump", "7k/8/8/8/8/1P6/8/N3K3 w - -", "a1", false, false},
        {"a pawn is always blocked", "7k/8/8/8/8/8/4P3/4K3 w - -", "e2", true, true},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 9);
        EXPECT_EQ(IsWhiteFigureBlockedByOwnFigures(*board, Sq(c.Square)), c.Plain) << c.Name;
        EXPECT_EQ(IsWhiteFigureBlockedByOwnFiguresOrKing(*board, Sq(c.Square)), c.OrKing) << c.Name;
    }
}

TEST(BlockedWhiteFigures, BishopsShutIn)
{
    // An own pawn closes a diagonal only while it can neither push nor take. In the first row b2
    // and d2 face black pawns on b3 and d3, so c1 is shut in; adding a black pawn on e3 gives d2 a
    // capture, and the answer turns false.
    const TSquareCase cases[] = {
        {"behind two blocked pawns", "7k/8/8/8/8/1p1p4/1P1P4/2B1K3 w - -", "c1", true},
        {"a pawn with a capture is a way out", "7k/8/8/8/8/1p1pp3/1P1P4/2B1K3 w - -", "c1", false},
        // b1: a2 is closed by the blocked pawn on b3 beyond it, c2 by its own blocked pawn.
        {"edge neighbour with a blocked continuation", "7k/8/8/8/1p6/1Pp5/2P5/1B2K3 w - -", "b1", true},
        {"edge neighbour whose continuation can move", "7k/8/8/8/8/1Pp5/2P5/1B2K3 w - -", "b1", false},
        {"a corner, blocked pawns and a blocked continuation", "7k/8/8/8/p1p5/P1Pp4/1B1P4/4K3 w - -", "b2", true},
        {"an edge square whose continuation is free", "7k/8/8/8/p1p5/P1P5/1B6/4K3 w - -", "b2", false},
        {"an edge square without a continuation pawn", "7k/8/8/8/8/2p5/1BP5/4K3 w - -", "b2", false},
        {"an empty inner square is a way out", "7k/8/8/8/8/8/8/2B1K3 w - -", "c1", false},
    };
    // The temporary board lives until the end of the full expression, so it outlasts the call that
    // reads it.
    for (const TSquareCase& c : cases) EXPECT_EQ(IsWhiteBishopShutIn(*TFenBoard(c.Fen, 9), Sq(c.Square)), c.Expected) << c.Name;
}

TEST(BlockedWhiteFigures, RooksShutIn)
{
    // In every row but the last, the pawn on a2 is stopped by a black figure on a3, so the answer
    // depends on what stands on b1 and whether it is defended. A black pawn on c2 defends b1.
    const TSquareCase cases[] = {
        {"b1 empty and not held by a black pawn", "7k/8/8/8/8/p7/P7/R3K3 w - -", "a1", false},
        {"b1 holds a black bishop a pawn defends", "7k/8/8/8/8/p7/P1p5/Rb2K3 w - -", "a1", true},
        {"b1 holds a black knight a pawn defends", "7k/8/8/8/8/p7/P1p5/Rn2K3 w - -", "a1", true},
        {"a black rook on b1 is no wall", "7k/8/8/8/8/p7/P1p5/Rr2K3 w - -", "a1", false},
        // The white king on b1 behind a defended black pawn it cannot take: closed.
        {"own king behind a defended pawn", "7k/8/8/8/8/p1p5/Pp6/RK6 w - -", "a1", true},
        {"own king behind an undefended pawn", "7k/8/8/8/8/r7/Pp6/RK6 w - -", "a1", false},
        {"an open file", "7k/8/8/8/8/8/8/R3K3 w - -", "a1", false},
    };
    for (const TSquareCase& c : cases) EXPECT_EQ(IsWhiteRookShutIn(*TFenBoard(c.Fen, 9), Sq(c.Square)), c.Expected) << c.Name;
}

// The two positions differ only in the black pawn on g4. The knight on h1 can jump only to f2 and
// g3, and f2 stays blocked by f3 in both, so the drop from 2 to 1 comes from g3 alone while the
// bishop is counted both times.
TEST(BlockedWhiteFigures, CountShutInFigures)
{
    // Bishop c1 behind blocked pawns and knight h1 whose jumps all hit blocked pawns; the queen never counts.
    EXPECT_EQ(CountShutInWhiteFigures(*TFenBoard("7k/8/8/8/6p1/1p1p1pP1/1P1P1P2/2BQK2N w - -", 9)), 2);
    // Without g4 the pawn on g3 can push and frees the knight.
    EXPECT_EQ(CountShutInWhiteFigures(*TFenBoard("7k/8/8/8/8/1p1p1pP1/1P1P1P2/2BQK2N w - -", 9)), 1);
}

TEST(BlockedWhiteFigures, LinesThatCanBeCleared)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* From;
        const char* To;
        bool Expected;
    };
    // A pawn's push counts only if it leaves the line. From d3 a push to d4 clears the third rank
    // but stays on the d-file, where only a capture such as the one on e4 helps. On a1-h8, c3 may
    // push or, when blocked by c4, take on b4. In the empty-line row the black king stands on h8
    // itself, so a figure on an end square is no obstacle there.
    const TCase cases[] = {
        {"same square", "7k/8/8/8/8/8/8/4K3 w - -", "d4", "d4", true},
        {"an empty line", "7k/8/8/8/8/8/8/4K3 w - -", "a1", "h8", true},
        {"a free white bishop", "6k1/8/8/8/3B4/8/8/4K3 w - -", "a1", "h8", true},
        {"a bishop and a black knight", "6k1/8/5n2/8/3B4/8/8/4K3 w - -", "a1", "h8", false},
        {"an undefended black pawn", "7k/8/8/4p3/8/8/8/4K3 w - -", "a5", "h5", true},
        {"a black pawn defended by a pawn", "7k/8/3p4/4p3/8/8/8/4K3 w - -", "a5", "h5", false},
        {"a black pawn beside its king", "8/8/5k2/4p3/8/8/8/4K3 w - -", "a5", "h5", false},
        {"a black pawn beside its king that White attacks", "8/8/5k2/4p3/8/8/4R3/4K3 w - -", "a5", "h5", true},
        {"a white pawn on a rank that can push", "7k/8/8/8/8/3P4/8/4K3 w - -", "a3", "h3", true},
        {"a white pawn on a rank that cannot move", "7k/8/8/8/3p4/3P4/8/4K3 w - -", "a3", "h3", false},
        {"a white pawn on a file that can take", "7k/8/8/8/4p3/3P4/8/4K3 w - -", "d1", "d8", true},
        {"a white pawn on a file that can only push", "7k/8/8/8/8/3P4/8/4K3 w - -", "d1", "d8", false},
        {"a white pawn on a diagonal that can push", "7k/8/8/8/8/2P5/8/4K3 w - -", "a1", "h8", true},
        {"a blocked pawn on a diagonal that takes off it", "7k/8/8/8/1pp5/2P5/8/4K3 w - -", "a1", "h8", true},
        {"a blocked pawn on a diagonal with nothing to take", "7k/8/8/8/2p5/2P5/8/4K3 w - -", "a1", "h8", false},
        {"the same line walked downwards", "7k/8/8/8/1pp5/2P5/8/4K3 w - -", "h8", "a1", true},
        {"a knight frozen by a pin", "7k/8/8/8/r1N1K3/8/8/8 w - -", "c1", "c8", false},
        {"a knight that is free", "7k/8/8/8/2N1K3/8/8/8 w - -", "c1", "c8", true},
        {"the white king", "7k/8/8/8/2K5/8/8/8 w - -", "c1", "c8", true},
    };
    for (const TCase& c : cases) {
        const int from = Sq(c.From), to = Sq(c.To);
        EXPECT_EQ(CanLineBetweenFieldsBeCleared(*TFenBoard(c.Fen, 9), SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)),
                  c.Expected)
            << c.Name;
    }
}

TEST(BlockedWhiteFigures, KnightTests)
{
    // The corner a1 leaves a knight just b3 and c2, so two figures decide the answer: a white one
    // closes its jump, a black one can be taken.
    const TSquareCase moves[] = {
        {"every jump on a white figure", "7k/8/8/8/8/1P6/2P5/N3K3 w - -", "a1", false},
        {"a jump onto a black figure", "7k/8/8/8/8/1p6/2P5/N3K3 w - -", "a1", true},
        {"pinned", "7k/8/8/8/r1N1K3/8/8/8 w - -", "c4", false},
        {"on its king's line but not pinned", "7k/8/8/8/2N1K3/8/8/8 w - -", "c4", true},
    };
    for (const TSquareCase& c : moves) {
        const int sq = Sq(c.Square);
        EXPECT_EQ(CanWhiteKnightMove(*TFenBoard(c.Fen, 9), SquareFile(sq), SquareRank(sq)), c.Expected) << c.Name;
    }
    // Here the square is the destination, not the knight's own. What stands on it is not held
    // against the jump: c3 with a white pawn still gives true. The pinned knight on c4 is a jump
    // away from d6, so only the pin makes that row false.
    const TSquareCase onto[] = {
        {"no white knight", "7k/8/8/8/8/8/8/4K3 w - -", "c3", false},
        {"a knight a jump away", "7k/8/8/8/8/8/8/1N2K3 w - -", "c3", true},
        {"a knight a jump away, the square holding its own pawn", "7k/8/8/8/8/2P5/8/1N2K3 w - -", "c3", true},
        {"a pinned knight", "7k/8/8/8/r1N1K3/8/8/8 w - -", "d6", false},
        {"no knight a jump away", "7k/8/8/8/8/8/8/1N2K3 w - -", "c4", false},
    };
    for (const TSquareCase& c : onto) {
        const int sq = Sq(c.Square);
        EXPECT_EQ(CanWhiteKnightMoveToField(*TFenBoard(c.Fen, 9), SquareFile(sq), SquareRank(sq)), c.Expected) << c.Name;
    }
}

} // namespace
