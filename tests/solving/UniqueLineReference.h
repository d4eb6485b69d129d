// Exhaustive references shared by the tests of the analyses' searches.
#pragma once
#include <vector>

#include "tests/search/SearchTestSupport.h"

// Exhaustive reference of the unique line: some legal Black reply leaves White exactly one mating move within
// the plies, and after it (unless it is the last ply) again such a line.
inline bool HasUniqueLineByExhaustivePlay(TChessboard& board);

inline bool HasUniqueLineAfterMoveByExhaustivePlay(TChessboard& board, TMove move)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    child = board;
    child.Parent = &board;
    return child.MakeWhiteMoveForGUI(&move) && HasUniqueLineByExhaustivePlay(child);
}

inline bool HasUniqueLineByExhaustivePlay(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, replies);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove reply = replies[i];
        if (child.MakeBlackMoveForGUIVariant(&reply) == 0) continue;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(child, moves);
        std::vector<TMove> mating;
        for (int j = 0; j < n; ++j) {
            TChessboard& grandchild = *child.PlyStack->ChildSlot(child.PliesLeft);
            grandchild = child;
            grandchild.Parent = &child;
            TMove m = moves[j];
            if (grandchild.MakeWhiteMoveForGUI(&m) && IsMatedByExhaustivePlay(grandchild)) mating.push_back(moves[j]);
        }
        if (mating.size() != 1) continue;
        if (child.PliesLeft == 1 || HasUniqueLineAfterMoveByExhaustivePlay(child, mating[0])) return true;
        // The reference's slots below the child were used: the loop makes the next reply afresh.
    }
    return false;
}

