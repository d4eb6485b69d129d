// Whether White promotes a pawn safely.
#pragma once
#include "core/Chessboard.h"

// White to move: a white pawn on the 7th rank promotes legally on a square Black does not attack;
// Black to move: that holds after every black reply.
bool CanWhitePromotePawnSafely(TChessboard& board);
