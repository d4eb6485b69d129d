// Tests against the figures that the SH_DONTLETFIGUREUNBLOCK heuristic keeps listed in the ply stack.
#pragma once
#include "core/Chessboard.h"

// A listed figure (not one on the square itself) stands a knight jump away from the square, or next
// to it on a line of its own kind: a rook or queen beside it, a bishop or queen diagonally.
bool IsFieldNextToListedFigure(const TChessboard& board, int square);
