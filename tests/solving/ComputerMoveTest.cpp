// The program's move in the move-choice game: material, what the opponent then wins by captures, a move after
// which White could no longer mate, the first of equal scores, and boards late in a game.
#include <gtest/gtest.h>

#include <string>

#include "bench/BenchPosition.h"
#include "core/MoveText.h"
#include "solving/tools/ComputerMove.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TGameBoard {
    TBenchPosition Position;
    TChessboard& SetUp(const char* fen, int plies)
    {
        std::string error;
        EXPECT_TRUE(Position.SetUp(fen, plies, error)) << error;
        return Position.Root();
    }
};

TEST(ComputerMove, ChoosesByMaterialAndTheOpponentsCaptures)
{
    struct TCase {
        const char* Fen;
        int Plies;  // plies left: above 235 the centre counts too
        const char* Move;
    };
    const TCase cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 40, "e4d5"},       // the free queen
        {"7k/8/8/3p4/4Q3/8/8/4K3 w - - 0 1", 40, "e4d5"},       // a pawn, and the queen is safe there
        {"k7/1Q6/8/8/8/8/8/7K b - - 0 1", 40, nullptr},          // the only move leaves White no mate: it does not count
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 1, nullptr},            // one ply left in the game: still a move
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 40, nullptr},           // stalemate: none
    };
    for (const TCase& c : cases) {
        TGameBoard g;
        TChessboard& b = g.SetUp(c.Fen, c.Plies);
        TChessboard before = b;
        const std::optional<TMove> move = ChooseComputerMove(b);
        // The pass number becomes 2; nothing else of the board changes.
        EXPECT_EQ(b.Pass, 2) << c.Fen;
        before.Pass = 2;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.Fen;
        if (!c.Move) {
            EXPECT_EQ(move.has_value(), std::string(c.Fen).find(" b ") == std::string::npos) << c.Fen;
            continue;
        }
        ASSERT_TRUE(move.has_value()) << c.Fen;
        EXPECT_EQ(MoveName(*move), c.Move) << c.Fen;
    }
}

TEST(ComputerMove, CaptureGainsFollowTheExchanges)
{
    struct TCase {
        const char* Fen;
        i32 Gain;
    };
    const TCase cases[] = {
        {"7k/8/8/3p4/4Q3/8/8/R3K3 b - - 0 1", 9},    // an undefended queen taken by a pawn
        {"7k/8/8/3p4/4Q3/8/8/4K3 b - - 0 1", 0},     // ... that leaves White no mate: the capture does not count
        {"7k/8/8/3p4/4Q3/5P2/8/4K3 b - - 0 1", 8},   // defended: the pawn is lost back
        {"7k/8/8/8/4Q3/8/8/4K3 b - - 0 1", 0},       // nothing to take
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", 0},    // a defended pawn is no gain for the queen
        {"4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", 5},      // an undefended rook
    };
    for (const TCase& c : cases) {
        TGameBoard g;
        TChessboard& b = g.SetUp(c.Fen, 40);
        EXPECT_EQ(GetBestCaptureGain(b), c.Gain) << c.Fen;
    }
}

// Equal scores: the first move generated is played; the centre bonus only counts early in the game.
TEST(ComputerMove, TheFirstOfEqualScoresAndTheEarlyCentre)
{
    TGameBoard g;
    TChessboard& b = g.SetUp("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 40);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    i32 best = -100000;
    TMove first{};
    for (u8 i = 0; i < n; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        const i32 score = EvaluateComputerMove(child, moves[i]);
        if (score > best) best = score, first = moves[i];
    }
    ASSERT_TRUE(ChooseComputerMove(b).has_value());
    EXPECT_EQ(MoveName(*ChooseComputerMove(b)), MoveName(first));
    // Early in the game a pawn to the centre beats a pawn on the edge; late they are equal.
    TGameBoard early, late;
    TChessboard& e = early.SetUp("4k3/8/8/8/8/8/P3P3/4K3 w - - 0 1", 255);
    TChessboard& l = late.SetUp("4k3/8/8/8/8/8/P3P3/4K3 w - - 0 1", 41);
    const auto score = [](TChessboard& board, const char* text) {
        TMove m{};
        String2Move(m, text, true);
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove made = m;
        EXPECT_TRUE(child.MakeWhiteMove(&made)) << text;
        return EvaluateComputerMove(child, m);
    };
    EXPECT_GT(score(e, "e2-e4"), score(e, "a2-a4"));
    EXPECT_EQ(score(l, "e2-e4"), score(l, "a2-a4"));
}

// The early terms by their values: the centre squares each side's figures attack (the d- and e-files
// doubled), the king also on the square it stands on, and the heavy figure's rank term: 10, and 10 more for every
// rank between the figure and its side's first rank.
TEST(ComputerMove, TheEarlyTermsByTheirValues)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        i32 Score;
    };
    const TCase cases[] = {
        // Ke3-e4, a rook up: the king attacks d4, f4, d5, e5, f5 and stands on e4: (2+1+2+2+1+2) * 5, less 10 * (1 + 2)
        // (the second and third ranks lie between).
        {"4k3/8/8/8/8/4K3/8/7R w - - 0 1", "e3-e4", 500 + 50 - 30},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1-b1", 500 - 10},  // a rook up; on the first rank it pays 10
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1-a2", 500 - 10},  // on the second as well: no rank between
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1-a3", 500 - 20},  // one rank between, 20
        {"r3k3/8/8/8/8/8/8/4K2R b - - 0 1", "a8-a7", -10},  // Black's first rank is the eighth
        {"r3k3/8/8/8/8/8/8/4K2R b - - 0 1", "a8-a6", -20},
    };
    for (const TCase& c : cases) {
        TGameBoard g;
        TChessboard& b = g.SetUp(c.Fen, 255);
        TMove m{};
        String2Move(m, c.Move, b.IsWhiteToMove());
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove made = m;
        const bool bMade = b.IsWhiteToMove() ? child.MakeWhiteMove(&made) : child.MakeBlackMove(&made, false) == 1;
        ASSERT_TRUE(bMade) << c.Fen << " " << c.Move;
        EXPECT_EQ(EvaluateComputerMove(child, m), c.Score) << c.Fen << " " << c.Move;
    }
}

}  // namespace
