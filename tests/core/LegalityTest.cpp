#include <gtest/gtest.h>

#include <string>

#include "core/ChessException.h"
#include "tests/support/TestBoards.h"

namespace {

std::string Check(TChessboard& board, bool reset = true)
{
    try {
        return board.CheckPositionValidity(reset) ? "ok" : "false";
    } catch (const ChessException& e) {
        return e.Message;
    }
}

TEST(Legality, Messages)
{
    const char* pawns = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
    const char* kings = "Illegal number of kings.";
    const char* attacked = "Both kings attacked.";
    const struct { const char* placement; const char* result; } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", "ok"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "ok"},
        {"4k3/8/8/8/8/8/8/p3K3", pawns},
        {"8/8/8/8/8/8/8/p7", pawns},                    // whatever else is wrong
        {"3Pk3/8/8/8/8/8/8/4K3", pawns},
        {"8/8/8/8/8/8/8/8", kings},
        {"4k3/8/8/8/8/8/8/8", kings},
        {"4k3/8/8/8/8/8/8/3KK3", kings},
        {"3kk3/8/8/8/8/8/8/3KK3", kings},
        {"R3k3/8/8/8/8/8/8/4K2r", attacked},
        {"4k3/8/8/8/8/8/8/4K2R", "ok"},
    };
    for (const auto& c : cases) {
        TChessboard board = BoardFromPlacement(c.placement);
        EXPECT_EQ(Check(board), c.result) << c.placement;
    }
}

TEST(Legality, DerivedFieldsOfAnAcceptedPosition)
{
    TChessboard board = BoardFromPlacement("4k3/8/8/8/8/8/8/R3K3");
    board.Heur = 0x55;
    board.NodeFlags = 0x20;
    ASSERT_EQ(Check(board, false), "ok");
    EXPECT_EQ(board.Heur, 0x55u);
    EXPECT_EQ(board.NodeFlags, 0x20);
    EXPECT_EQ(board.WhiteRooks, 1);
    EXPECT_EQ(board.BlackKingFile, 4);

    TChessboard checked = BoardFromPlacement("4k3/8/8/8/8/8/8/4R1K1");
    checked.Heur = 0x55;
    ASSERT_EQ(Check(checked), "ok");
    EXPECT_EQ(checked.BlackKingChecker, Sq("e1"));
    EXPECT_LT(checked.WhiteKingChecker, 0);
    EXPECT_EQ(checked.Heur, 0u);
}

} // namespace
