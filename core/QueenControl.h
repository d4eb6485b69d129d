// How much room a black queen keeps around its square.
#pragma once
#include "core/Chessboard.h"

// Directions (0-8) along which the black queen on `field` can move or capture without simply being lost.
u8 CountQueenControlledFieldsAroundField(const TChessboard& board, int field);
