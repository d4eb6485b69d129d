// Slow plain answers by exhaustive play: every legal move made on a copy in the ply stack with the
// engine's generators and makers, nothing else of the search.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "tests/support/TestBoards.h"

// White, to move, mates within `moves` moves against every legal defence. The board needs a ply beyond the
// last White move: on a board with no plies left the move makers refuse every reply, and a mere check would
// look like mate.
inline bool HasMateWithinByPlay(TChessboard& board, int moves)
{
    if (board.PliesLeft < 2 * moves) {
        ADD_FAILURE() << "HasMateWithinByPlay needs " << 2 * moves << " plies, the board has " << board.PliesLeft;
        return false;
    }
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, move)) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        if (replies.empty()) {
            if (child->BlackKingChecker >= 0) return true;
            continue;
        }
        if (moves == 1) continue;
        bool allMated = true;
        for (const TMove& reply : replies) {
            TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grandchild, reply) || !HasMateWithinByPlay(*grandchild, moves - 1)) {
                allMated = false;
                break;
            }
        }
        if (allMated) return true;
    }
    return false;
}

// The placement of a board with White to move (no castling or en-passant rights) set up again with
// `plies` plies, so that exhaustive play has room beyond White's last move.
inline std::unique_ptr<TBenchPosition> WithPlies(const TChessboard& board, int plies)
{
    auto position = std::make_unique<TBenchPosition>();
    std::string error;
    EXPECT_TRUE(position->SetUp(FieldsText(board) + " - - 0 1", plies, error)) << error;
    return position;
}

// Some legal White move checks and leaves Black without a legal move.
inline bool HasMateInOneByPlay(TChessboard& board) { return HasMateWithinByPlay(board, 1); }
