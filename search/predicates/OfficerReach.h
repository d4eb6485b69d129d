// Whether a white officer can go to a square.
#pragma once
#include "core/Chessboard.h"

// Empty square: a white knight, bishop, rook or queen can move there; a black figure there: one of them
// can take it (pins honoured); a white figure there: false.
bool CanWhiteOfficerReachField(const TChessboard& board, int file, int rank);
