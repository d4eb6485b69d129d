// Look-ahead predicates of the White candidate evaluators.
#pragma once
#include "core/Chessboard.h"

// With the figure on `square` lifted, the black king (next to the square, White not attacking it) or
// another black figure can take on (file, rank).
bool CanBlackReachFieldWithFigureRemoved(const TChessboard& board, int file, int rank, int square);
