// Whether a White queen can move without being lost.
#pragma once
#include "core/Chessboard.h"

// Some White queen has a move to a square where Black cannot take it for nothing.
bool CanSomeWhiteQueenMoveSafely(const TChessboard& board);
