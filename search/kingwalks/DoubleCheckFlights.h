// Whether White has a double check after which the black king keeps at most two free squares.
#pragma once
#include "core/Chessboard.h"

// White to move. The White units that stand alone between a white line piece and the black king (front
// figures) are tried; a move that gives double check and leaves the king fewer than three free squares
// answers true. Moves are played in the ply stack's child slot. (`unused` is not read.)
bool HasWhiteDoubleCheckLeavingFewFlightFields(TChessboard& board, int unused);
