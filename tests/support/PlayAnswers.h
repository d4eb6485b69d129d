// Slow plain answers by exhaustive play: every legal move made on a copy in the ply stack with the
// engine's generators and makers, nothing else of the search.
#pragma once
#include <vector>

#include "bench/Perft.h"
#include "core/PlyStack.h"

// White, to move, mates within `moves` moves against every legal defence.
inline bool HasMateWithinByPlay(TChessboard& board, int moves)
{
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

// Some legal White move checks and leaves Black without a legal move.
inline bool HasMateInOneByPlay(TChessboard& board) { return HasMateWithinByPlay(board, 1); }
