/*
 * Checks which positions are accepted, which fields the acceptance fills in, and that the black
 * step generators keep their move order. Check turns the outcome of CheckPositionValidity into a
 * string, so accepted and refused positions fit in one table. The generator test compares against
 * a plain walk over the MoveWriter step lists on pseudo-random boards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The rows also fix the order of the checks: the lone pawn on a1 breaks the king rule too, but
    // the pawn message wins.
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
    // Without the reset the search values survive, while the derived fields below are filled in
    // all the same.
    ASSERT_EQ(Check(board, false), "ok");
    EXPECT_EQ(board.Heur, 0x55u);
    EXPECT_EQ(board.NodeFlags, 0x20);
    EXPECT_EQ(board.WhiteRooks, 1);
    EXPECT_EQ(board.BlackKingFile, 4);

    TChessboard checked = BoardFromPlacement("4k3/8/8/8/8/8/8/4R1K1");
    checked.Heur = 0x55;
    ASSERT_EQ(Check(checked), "ok");
    // The rook on e1 looks up the open e-file at e8. One attacked king is accepted here; a
    // negative checker means that king is not attacked.
    EXPECT_EQ(checked.BlackKingChecker, Sq("e1"));
    EXPECT_LT(checked.WhiteKingChecker, 0);
    EXPECT_EQ(checked.Heur, 0u);
}

} // namespace

#include "core/MoveWriter.h"

namespace {

// The black knight and king generators read their targets from per-square tables: on every square, among
// figures of both colours, they must list the same moves in the same order as stepping through the
// generators' step order (the order decides the search's move order, hence its node counts).
TEST(BlackStepGenerators, SameMovesInStepOrderOnEverySquare)
{
    const u8 codes[] = {EMPTY, EMPTY, EMPTY, WPAWN, WKNIGHT, WROOK, BPAWN, BKNIGHT, BBISHOP};
    // A fixed seed gives the same boards in every run, so a failure can be repeated.
    u32 seed = 99;
    auto next = [&](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // the remainder is taken.
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 40; ++round)
        for (int from = 0; from < 64; ++from) {
            // The skip leaves out the knight on this square as well.
            if (from == 60) continue;  // castling has its own rules
            TChessboard b;
            b.InitEmpty(false);
            // The moving figure is not placed; the generators are told its file and rank.
            for (int sq = 0; sq < 64; ++sq)
                if (sq != from) b.Fields[sq] = codes[next(9)];
            const int file = SquareFile(from), rank = SquareRank(from);
            for (const bool king : {false, true}) {
                TMove moves[16];
                const u8 n = king ? b.GenerateBlackKingMoves(file, rank, moves) : b.GenerateBlackKnightMoves(file, rank, moves);
                std::vector<int> expected;
                for (const auto& s : king ? MoveWriter::KingSteps : MoveWriter::KnightSteps) {
                    const int x = file + s[0], y = rank + s[1];
                    // The board test must come first, since a step over the edge has no square to
                    // look up. Only own figures block a step, so king moves onto attacked squares
                    // are expected too.
                    if (IsOnBoard(x, y) && !IsBlackFigure(b.Fields[MakeSquare(x, y)])) expected.push_back(MakeSquare(x, y));
                }
                // ASSERT ends the test on a wrong count, which keeps expected[i] below within
                // range.
                ASSERT_EQ(n, expected.size()) << (king ? "king" : "knight") << " on " << from;
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(moves[i].From, from);
                    EXPECT_EQ(moves[i].Promotion, 0);
                    EXPECT_EQ(moves[i].To, expected[i]) << (king ? "king" : "knight") << " on " << from << ", move " << i;
                }
            }
        }
}

} // namespace
