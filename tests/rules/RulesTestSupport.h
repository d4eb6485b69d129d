// Shared helpers of the move-generation, move-maker and mate tests: positions from FEN (through
// the developer tool's position set-up) and random walks through legal play.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/TestBoards.h"


inline std::string MoveText(const TMove& m) { return LongAlgebraic(m); }

// The legal moves made one by one on a copy of `board` in its ply-stack slot; `visit` gets the
// move and the child. Moves refused by the makers for chess reasons are not visited.
inline void ForEachLegalChild(TChessboard& board, const std::function<void(const TMove&, TChessboard&)>& visit)
{
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(board, *child, move));
        visit(move, *child);
    }
}

// Plays `length` random legal moves from the root, calling `visit` on every board reached
// (the root included). Stops early at a mate or stalemate.
inline void RandomWalk(TChessboard& root, int length, std::mt19937& random, const std::function<void(TChessboard&)>& visit)
{
    TChessboard* board = &root;
    visit(*board);
    for (int i = 0; i < length && board->PliesLeft > 1; ++i) {
        const std::vector<TMove> moves = ListLegalMoves(*board);
        if (moves.empty()) return;
        const TMove move = moves[random() % moves.size()];
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(*board, *child, move));
        board = child;
        visit(*board);
    }
}

struct TPositionCase {
    const char* Fen;
    int Depth;
    u64 Nodes;
};
