// Perft: the number of leaf positions reached by playing every legal move of both sides to a
// fixed depth with the engine's own generators and move makers, on board copies in the ply stack.
#pragma once
#include <vector>

#include "core/Chessboard.h"

// The legal moves of the side to move, each made on a copy of `board` (pseudo-legal generation,
// then the move makers' legality tests).
std::vector<TMove> ListLegalMoves(TChessboard& board);

// Makes `move` on `child`, a fresh copy of `parent` whose Parent is `parent`, as chess does:
// the moves the makers refuse only for search reasons (material rules, "White can no longer
// mate") are made again with the user-interface makers, which keep no such refusals.
bool MakeMoveAsChess(TChessboard& parent, TChessboard& child, TMove move);

u64 Perft(TChessboard& board, int depth);
