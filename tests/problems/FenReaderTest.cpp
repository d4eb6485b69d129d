/*
 * Tests what the FEN reader accepts, what it reports about castling and en passant, and what a
 * refusal leaves on the board. Read wraps ParseFEN and returns its result and both flags together,
 * and a table of texts goes through it and through CheckFENText, which must agree. The remaining
 * tests cover the placement check for wide text and the way from a position to its id text and
 * back.
 */
#include <gtest/gtest.h>

#include "core/ChessboardId.h"
#include "core/Fen.h"
#include "ProblemTestSupport.h"

using kvtest::Sq;
using kvtest::TOwnedBoard;

namespace {

struct TFenResult {
    bool Ok;
    bool Restricted;
    bool EnPassant;
};

// Clears both flags before the call, so a flag that ParseFEN leaves alone counts as false.
TFenResult Read(TChessboard& board, const char* text)
{
    bool restricted = false, enPassant = false;
    const bool ok = ParseFEN(board, text, restricted, enPassant);
    return {ok, restricted, enPassant};
}

TEST(FenReader, AcceptsAndReportsCastlingAndEnPassant)
{
    // Restricted is expected when king and rook stand ready to castle but the text withholds a
    // right: "-" and "Kk" do so with all rooks at home, "KQkq" does not. A bare placement says
    // nothing about rights, and without rooks "-" takes nothing away. Each rank must add up to 8
    // squares: K7k has 9 and K5k has 7.
    struct Case {
        const char* Text;
        bool Ok, Restricted, EnPassant;
    } cases[] = {
        {"8/8/8/8/8/8/8/K6k", true, false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R", true, false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", true, true, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk - 0 1", true, true, false},
        {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", true, false, true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, false, false},
        {"4k3/8/8/8/8/8/8/4K3 w -", true, false, false},
        {"8/8/8/8/8/8/8/K5Wk", true, false, false},
        {"8/8/8/8/8/8/8/K1k44", false, false, false},
        {"8/8/8/8/8/8/8/44/K6k", false, false, false},
        {"7k/8/8/8/8/8/8/K7/", false, false, false},
        {"8/8/8/8/8/8/K6k", false, false, false},
        {"8/8/8/8/8/8/8/K7k", false, false, false},
        {"8/8/8/8/8/8/8/K5k", false, false, false},
        {"8/8/8/8/8/8/8/K6x", false, false, false},
        {"8/8/8/8/8/8/8/K0k6", false, false, false},
        {" 8/8/8/8/8/8/8/K6k", false, false, false},
        {"", false, false, false},
        {"KkKk", false, false, false},
        {"8/8/8/8/8/8/8/K{6k", false, false, false},
        {"8/8/8/8/8/8/8/KK5k", false, false, false},
        {"P7/8/8/8/8/8/8/K6k", false, false, false},
    };
    for (const Case& c : cases) {
        TOwnedBoard b;
        const TFenResult r = Read(b.Board, c.Text);
        EXPECT_EQ(r.Ok, c.Ok) << c.Text;
        EXPECT_EQ(r.Restricted, c.Restricted) << c.Text;
        EXPECT_EQ(r.EnPassant, c.EnPassant) << c.Text;
        EXPECT_EQ(CheckFENText(c.Text), c.Ok) << c.Text;
    }
}

TEST(FenReader, PlacesFiguresAndLeavesRefusedPlacementsUntouched)
{
    TOwnedBoard b("8/8/8/8/8/8/8/K5Wk");
    EXPECT_EQ(b.Board.Fields[Sq("g1")], WROOK);
    EXPECT_EQ(b.Board.Fields[Sq("h1")], BKING);
    EXPECT_EQ(b.Board.WhiteRooks, 1);
    // W is read as a white rook but written back as R, so the text need not return unchanged.
    EXPECT_EQ(GetFENString(b.Board, true), "8/8/8/8/8/8/8/K5Rk");

    const u8 before = b.Board.Fields[Sq("g1")];
    EXPECT_FALSE(Read(b.Board, "8/8/8/8/8/8/8/K6x").Ok);
    EXPECT_EQ(b.Board.Fields[Sq("g1")], before);
    // A position refused by the legality check has been written already.
    EXPECT_FALSE(Read(b.Board, "8/8/8/8/8/8/8/KK5k").Ok);
    // A caller that wants its old position after a refusal has to save it first.
    EXPECT_EQ(b.Board.Fields[Sq("b1")], WKING);
}

TEST(FenReader, PlacementTestAndPositionIds)
{
    EXPECT_TRUE(IsFENPlacementText(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    // A slash is missing: the rank "8PPPPPPPP" would have 16 squares.
    EXPECT_FALSE(IsFENPlacementText(L"rnbqkbnr/pppppppp/8/8/8/8PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_FALSE(IsFENPlacementText(L""));
    // Well formed, but two white kings: legality is checked here too.
    EXPECT_FALSE(IsFENPlacementText(L"8/8/8/8/8/8/8/KK5k"));

    TOwnedBoard b("8/8/3k4/8/8/8/2Q5/K7");
    TChessboardId id;
    id.FromChessboard(b.Board.Fields);
    u8 squares[64];
    // The filler differs from the board's contents, so a square the parser did not write, even an
    // empty one, would fail the comparison.
    std::memset(squares, 0xEE, sizeof squares);
    EXPECT_TRUE(ParsePositionIdText(squares, ToAlphanum6(id).c_str()));
    EXPECT_EQ(0, std::memcmp(squares, b.Board.Fields, 64));
    u8 untouched[64];
    std::memset(untouched, 0xEE, sizeof untouched);
    EXPECT_FALSE(ParsePositionIdText(untouched, "#"));
    EXPECT_FALSE(ParsePositionIdText(untouched, "zz"));
    // A refused id text leaves the caller's buffer with its filler.
    EXPECT_EQ(untouched[0], 0xEE);
}

} // namespace
