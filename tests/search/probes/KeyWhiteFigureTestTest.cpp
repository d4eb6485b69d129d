// The play test of the key white figure after a Black move: a White check passes when Black can only take
// its move back (without repeating the line) or has no reply; the ply stack's slots are left as they were.
#include <cstring>
#include <string>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/KeyWhiteFigureTest.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TChessboard* Play(TChessboard& board, const std::string& name)
{
    TMove moves[MaxMovesPerPosition];
    int n = 0;
    if (board.IsWhiteToMove()) {
        n = GenerateFullWhiteMoveList(board, moves);
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackFigure(board.Fields[sq])) n += GenerateBlackFigureMoves(board, sq, moves + n);
    }
    for (int i = 0; i < n; ++i) {
        if (MoveName(moves[i]) != name) continue;
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        const bool made = board.IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) > 0;
        if (made) return &child;
    }
    return nullptr;
}

// Plays the moves from the root; the last board, or null when a move is not legal.
TChessboard* PlayLine(TSearchProblem& p, std::initializer_list<const char*> line)
{
    TChessboard* b = &p.Root();
    for (const char* name : line) {
        b = Play(*b, name);
        if (!b) return nullptr;
    }
    return b;
}

TEST(KeyWhiteFigureAfterBlackMove, APassingCheckIsReportedAndTheSlotsAreKept)
{
    TSearchProblem p;
    std::string error;
    // Black's king has just gone g8-h8; Rh1+ leaves it only the way back to g8, with no earlier board to repeat.
    ASSERT_TRUE(p.SetUp("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 5, error)) << error;
    TChessboard& b = p.Root();
    b.LastMove = TMove{62, 63, 0, 0};
    TChessboard* slot1 = b.PlyStack->ChildSlot(b.PliesLeft);
    TChessboard* slot2 = b.PlyStack->ChildSlot((u16)(b.PliesLeft - 1));
    slot1->PliesLeft = 4321;
    slot2->PliesLeft = 1234;
    TMove out[1] = {{0, 0, 0, 0}};
    EXPECT_TRUE(CheckKeyWhiteFigureAfterBlackMove(b, out));
    EXPECT_EQ(MoveName(out[0]), "a1h1");
    EXPECT_TRUE(RunKeyWhiteFigureCheck(b));
    EXPECT_EQ(slot1->PliesLeft, 4321);
    EXPECT_EQ(slot2->PliesLeft, 1234);
}

// The pin search's last case: a key rook off the black king's lines reports itself (flag 1) after the king
// has stepped off the rook's line, when the play test passes (Rh1+ leaves only Kg8 back); a king that
// came from off that line gets nothing.
TEST(KeyWhiteFigureAfterBlackMove, KeyRookOffTheKingsLinesAnswersThroughThePlayTest)
{
    const struct { const char* Fen; const char* Step; u8 Square; u8 Flag; } kCases[] = {
        {"6k1/8/5K2/8/8/8/8/6R1 b - - 0 1", "g8h8", 6, 1},
        {"8/7k/5K2/8/8/8/8/6R1 b - - 0 1", "h7h8", 255, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << error;
        p.State().KeyWhiteFigureField = 6;  // g1
        p.State().KeyWhiteFigureIsRook = 1;
        TChessboard* b = PlayLine(p, {c.Step});
        ASSERT_NE(b, nullptr);
        const TKeyFigurePin pin = FindPinByKeyWhiteFigure(*b);
        EXPECT_EQ(pin.Square, c.Square);
        EXPECT_EQ(pin.Flag, c.Flag);
    }
}

TEST(KeyWhiteFigureAfterBlackMove, NoCheckLeavesTheOutputUntouched)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/5K2/8/8/8/8/8 w - - 0 1", 5, error)) << error;
    p.Root().LastMove = TMove{62, 63, 0, 0};
    TMove out[1] = {{9, 9, 9, 9}};
    EXPECT_FALSE(CheckKeyWhiteFigureAfterBlackMove(p.Root(), out));
    EXPECT_EQ(out[0].From, 9);
    EXPECT_EQ(out[0].To, 9);
}

// A reply that takes Black's move back onto the board of four plies earlier refutes the check (the same
// check passes above, where the line has no earlier boards).
TEST(KeyWhiteFigureAfterBlackMove, TakingTheMoveBackIntoARepetitionRefutes)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 6, error)) << error;
    TChessboard* b = PlayLine(p, {"a1h1", "h8g8", "h1a1", "g8h8"});
    ASSERT_NE(b, nullptr);
    TMove out[1];
    EXPECT_FALSE(CheckKeyWhiteFigureAfterBlackMove(*b, out)) << "Rh1+ Kg8 repeats the board after Rh1 Kg8";

}

// A reply other than the way back refutes the check unless it fills the vacated square without escape.
TEST(KeyWhiteFigureAfterBlackMove, AnyOtherReplyRefutes)
{
    TSearchProblem p;
    std::string error;
    // After Rh1+ the king may go to g7 as well: no check keeps the key figure.
    ASSERT_TRUE(p.SetUp("7k/8/4K3/8/8/8/8/R7 w - - 0 1", 5, error)) << error;
    p.Root().LastMove = TMove{62, 63, 0, 0};
    TMove out[1];
    EXPECT_FALSE(CheckKeyWhiteFigureAfterBlackMove(p.Root(), out));
}

} // namespace
