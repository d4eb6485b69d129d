#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/GameStartPosition.h"
#include "core/Fen.h"
#include "core/PlyStack.h"
#include "tests/support/TestBoards.h"

namespace {

// A root board with its own ply stack, and children made by hand the way a move maker makes them:
// a whole copy of the parent, the move played on the squares, LastMove, Parent and PliesLeft set.
class FenLine : public ::testing::Test {
protected:
    TChessboard Root;
    std::vector<std::unique_ptr<TChessboard>> Line;

    // With an empty placement the root gets the initial position of a game.
    void SetUpRoot(const char* placement, u16 pliesLeft)
    {
        Root = BoardFromPlacement(placement);
        if (*placement == '\0') SetUpGameStartPosition(Root);
        Root.PlyStack = new TPlyStack(&Root);
        ASSERT_TRUE(Root.RecomputeFromSquares(true));
        Root.PliesLeft = Root.RootPliesLeft = pliesLeft;
    }
    void TearDown() override { Root.ReleasePlyStack(); }

    const TChessboard& Last() const { return Line.empty() ? Root : *Line.back(); }

    const TChessboard& Play(const char* from, const char* to)
    {
        const TChessboard& parent = Last();
        auto child = std::make_unique<TChessboard>(parent);
        child->Parent = const_cast<TChessboard*>(&parent);
        child->Fields[Sq(to)] = child->Fields[Sq(from)];
        child->Fields[Sq(from)] = EMPTY;
        child->LastMove = TMove{Sq(from), Sq(to), 0, 0};
        --child->PliesLeft;
        child->RecomputeFromSquares(false);
        Line.push_back(std::move(child));
        return *Line.back();
    }
};

TEST_F(FenLine, StartPositionAndE4)
{
    SetUpRoot("", 9);
    EXPECT_EQ(GetFENString(Root, false), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(GetFENString(Root, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");

    const TChessboard& afterE4 = Play("e2", "e4");
    EXPECT_EQ(GetFENString(afterE4, false), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    char buffer[TChessboard::FenBufferSize];
    EXPECT_STREQ(afterE4.WriteFENChars(buffer, false, 17), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 17");

    const TChessboard& afterD5 = Play("d7", "d5");
    EXPECT_EQ(GetFENString(afterD5, false), "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
    const TChessboard& afterNf3 = Play("g1", "f3");
    EXPECT_EQ(GetFENString(afterNf3, false), "rnbqkbnr/ppp1pppp/8/3p4/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2");
}

TEST_F(FenLine, KingThatCameBackLosesCastling)
{
    SetUpRoot("r3k2r/8/8/8/8/8/8/R3K2R", 9);
    EXPECT_EQ(GetFENString(Root, false), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Play("e1", "f1");
    Play("a8", "b8");
    EXPECT_EQ(GetFENString(Last(), false), "1r2k2r/8/8/8/8/8/8/R4K1R w k - 0 2");
    Play("f1", "e1");
    Play("b8", "a8");
    EXPECT_EQ(GetFENString(Last(), false), "r3k2r/8/8/8/8/8/8/R3K2R w k - 0 3");
}

TEST_F(FenLine, RookCapturedInItsCorner)
{
    SetUpRoot("r3k2r/8/8/8/8/8/8/R3K2R", 9);
    Play("h1", "h8");  // takes the rook; the white rook now stands on h8
    EXPECT_EQ(GetFENString(Last(), false), "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 1");
}

TEST_F(FenLine, RootWithoutKingsAtHome)
{
    SetUpRoot("4k3/8/8/8/8/8/8/K7", 5);
    EXPECT_EQ(GetFENString(Root, false), "4k3/8/8/8/8/8/8/K7 w - - 0 1");
    Play("a1", "b2");
    EXPECT_EQ(GetFENString(Last(), false), "4k3/8/8/8/8/8/1K6/8 b - - 0 1");
}

TEST_F(FenLine, RootBoardOfThePlyStackIsTheReference)
{
    // The stack's root had no rook on h1: a rook that stands there later gives no castling.
    SetUpRoot("4k3/8/8/8/8/8/8/4K2R", 7);
    TChessboard other = BoardFromPlacement("4k3/8/8/8/8/8/8/4K3");
    Root.PlyStack->SearchState.Data.RootBoard = &other;
    EXPECT_EQ(GetFENString(Root, false), "4k3/8/8/8/8/8/8/4K2R w - - 0 1");
}

TEST(Fen, BoardsOutsideASearch)
{
    // Without a ply stack the board's own chain is the reference.
    TChessboard board = BoardFromPlacement("r3k3/8/8/8/8/8/8/4K2R");
    ASSERT_TRUE(board.RecomputeFromSquares(true));
    board.PliesLeft = 5;
    board.RootPliesLeft = 0;  // as a freshly set-up board has it
    EXPECT_EQ(GetFENString(board, false), "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    board.PliesLeft = 4;
    board.RootPliesLeft = 10;
    EXPECT_EQ(GetFENString(board, false), "r3k3/8/8/8/8/8/8/4K2R b Kq - 0 4");

    TChessboard odd = BoardFromPlacement("8/8/8/8/8/8/8/8");
    odd.Fields[Sq("a8")] = 0x43;
    odd.Fields[Sq("h1")] = 0xA2;
    EXPECT_EQ(GetFENString(odd, true), "E7/8/8/8/8/8/8/7e");
}

TEST(Fen, LongestTextFitsTheBuffer)
{
    TChessboard board = BoardFromPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    board.PliesLeft = 1;
    board.RootPliesLeft = 1;
    for (int sq = 16; sq < 48; ++sq) board.Fields[sq] = WPAWN;  // every square occupied
    char buffer[TChessboard::FenBufferSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    board.WriteFENChars(buffer, false, 65535);
    EXPECT_LT(std::strlen(buffer), (size_t)TChessboard::FenBufferSize);
    EXPECT_EQ(buffer[TChessboard::FenBufferSize], '#');
}

} // namespace
