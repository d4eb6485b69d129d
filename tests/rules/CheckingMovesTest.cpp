// The checking-move generators of both sides against exhaustive play: every legal move that
// gives check is listed, and every listed move that is legal gives check.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "tests/rules/RulesTestSupport.h"

namespace {

int Key(const TMove& m) { return m.From * 4096 + m.To * 32 + m.PromotionType(); }

constexpr const char* Seeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
};

TEST(CheckingMoves, ListExactlyTheChecksOfBothSides)
{
    std::mt19937 random(99);
    int nodes = 0, checks = 0;
    for (const char* fen : Seeds) {
        for (int game = 0; game < 30; ++game) {
            TBenchPosition position;
            std::string error;
            ASSERT_TRUE(position.SetUp(fen, 120, error)) << error;
            RandomWalk(position.Root(), 80, random, [&](TChessboard& b) {
                if (b.PliesLeft < 3) return;
                const bool white = b.IsWhiteToMove();
                TMove list[MaxMovesPerPosition];
                const u8 n = white ? b.GenerateWhiteMovesWithCastling(list) : b.GenerateBlackMovesWithCastling(list);
                std::set<int> listed;
                for (int i = 0; i < n; ++i) listed.insert(Key(list[i]));
                std::set<int> legal;
                ++nodes;
                ForEachLegalChild(b, [&](const TMove& m, TChessboard& child) {
                    legal.insert(Key(m));
                    const bool check = white ? child.BlackKingChecker >= 0 : child.WhiteKingChecker >= 0;
                    if (check) {
                        ++checks;
                        EXPECT_TRUE(listed.count(Key(m))) << FieldsText(b) << ": checking move " << MoveText(m) << " not listed";
                    } else {
                        EXPECT_FALSE(listed.count(Key(m))) << FieldsText(b) << ": listed move " << MoveText(m) << " gives no check";
                    }
                });
            });
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(nodes, 5000);
    EXPECT_GT(checks, 500);
    std::printf("nodes %d, checking moves %d\n", nodes, checks);
}

// Castling uncovers a check along the back rank when the other king stands on it: the king leaves the
// line and the rook lands between the kings. Every checking move is listed, and nothing else.
TEST(CheckingMoves, CastlingUncoversTheBackRank)
{
    struct TCase {
        const char* Fen;
        const char* Castling;
    } cases[] = {
        {"1K2k2r/8/8/8/8/8/8/8 b k - 0 1", "e8g8"},
        {"r3k1K1/8/8/8/8/8/8/8 b q - 0 1", "e8c8"},
        {"8/8/8/8/8/8/8/1k2K2R w K - 0 1", "e1g1"},
        {"8/8/8/8/8/8/8/R3K1k1 w Q - 0 1", "e1c1"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 9, error)) << error;
        TChessboard& b = position.Root();
        const bool white = b.IsWhiteToMove();
        TMove list[MaxMovesPerPosition];
        const u8 n = white ? b.GenerateWhiteMovesWithCastling(list) : b.GenerateBlackMovesWithCastling(list);
        std::set<int> listed;
        for (int i = 0; i < n; ++i) listed.insert(Key(list[i]));
        const int castling = Key(TMove{Sq(c.Castling), Sq(c.Castling + 2), 0, 0});
        bool played = false;
        ForEachLegalChild(b, [&](const TMove& m, TChessboard& child) {
            const bool check = white ? child.BlackKingChecker >= 0 : child.WhiteKingChecker >= 0;
            EXPECT_EQ(listed.count(Key(m)) == 1, check) << c.Fen << ": " << MoveText(m);
            played |= Key(m) == castling && check;
        });
        EXPECT_TRUE(played) << c.Fen << ": " << c.Castling << " is a legal check";
    }
}

// En passant that gives check, after the double step that allows it: the capturing pawn checks from
// its landing square, or the capture opens a rank or a diagonal on which a slider stands. Each side's
// generator lists exactly the legal checks (an en-passant check used to be left out for both sides).
TEST(CheckingMoves, EnPassantChecksAfterADoubleStep)
{
    struct TCase {
        const char* Fen;
        const char* DoubleStep;
        const char* Capture;
        bool Check;
    } cases[] = {
        {"8/2kp4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", true},   // the pawn checks from d6
        {"8/3p4/8/R3P2k/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", true},  // the rank a5-h5 opens
        {"6k1/3p4/8/4P3/8/1B6/8/4K3 b - - 0 1", "d7d5", "e5d6", true}, // the pawn that blocked b3-g8 goes
        {"4k3/8/8/8/4p3/8/3PK3/8 w - - 0 1", "d2d4", "e4d3", true},   // Black: the pawn checks from d3
        {"4k3/8/8/8/K3p2r/8/3P4/8 w - - 0 1", "d2d4", "e4d3", true},  // Black: the rank h4-a4 opens
        {"7k/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", false},  // en passant without a check
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 9, error)) << error;
        TChessboard& root = position.Root();
        const TMove step{Sq(c.DoubleStep), Sq(c.DoubleStep + 2), 0, 0};
        TChessboard* b = root.PlyStack->ChildSlot(root.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(root, *b, step)) << c.Fen << " " << c.DoubleStep;
        const bool white = b->IsWhiteToMove();
        TMove list[MaxMovesPerPosition];
        const u8 n = white ? b->GenerateWhiteMovesWithCastling(list) : b->GenerateBlackMovesWithCastling(list);
        std::set<int> listed;
        for (int i = 0; i < n; ++i) listed.insert(Key(list[i]));
        const int capture = Key(TMove{Sq(c.Capture), Sq(c.Capture + 2), 0, 0});
        bool captureIsLegalCheck = false;
        ForEachLegalChild(*b, [&](const TMove& m, TChessboard& child) {
            const bool check = white ? child.BlackKingChecker >= 0 : child.WhiteKingChecker >= 0;
            EXPECT_EQ(listed.count(Key(m)) == 1, check) << c.Fen << " after " << c.DoubleStep << ": " << MoveText(m);
            captureIsLegalCheck |= Key(m) == capture && check;
        });
        EXPECT_EQ(captureIsLegalCheck, c.Check) << c.Fen << " after " << c.DoubleStep << ": " << c.Capture;
    }
}

// The legal-move test of one black figure (pins only: Black not in check) against the legal moves.
TEST(CheckingMoves, CanBlackPieceMoveAgreesWithLegalMoves)
{
    std::mt19937 random(5);
    int figures = 0;
    for (const char* fen : Seeds) {
        for (int game = 0; game < 20; ++game) {
            TBenchPosition position;
            std::string error;
            ASSERT_TRUE(position.SetUp(fen, 120, error)) << error;
            RandomWalk(position.Root(), 80, random, [&](TChessboard& b) {
                if (b.IsWhiteToMove() || b.BlackKingChecker >= 0 || b.PliesLeft < 3) return;
                std::set<int> movable;
                for (const TMove& m : ListLegalMoves(b)) {
                    const bool castling = m.From == Sq("e8") && (m.To == Sq("g8") || m.To == Sq("c8"));
                    if (!castling) movable.insert(m.From);
                }
                for (int sq = 0; sq < 64; ++sq) {
                    if (!IsBlackFigure(b.Fields[sq])) continue;
                    ++figures;
                    EXPECT_EQ(b.CanBlackPieceMove(SquareFile(sq), SquareRank(sq)), movable.count(sq) == 1)
                        << FieldsText(b) << " figure on " << SquareName(sq);
                }
                EXPECT_FALSE(b.CanBlackPieceMove(SquareFile(b.WhiteKingSquare()), SquareRank(b.WhiteKingSquare())));
            });
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(figures, 10000);
}

} // namespace
