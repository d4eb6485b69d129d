// Moves of a single white knight.
#pragma once
#include "core/Chessboard.h"

// The white knight on (file, rank) has a jump onto a square without a white unit that a pin to its
// king allows.
bool CanWhiteKnightMove(const TChessboard& board, int file, int rank);
