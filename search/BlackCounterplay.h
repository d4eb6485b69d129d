// Black's counterplay after a White move of the queen-against-rook searches.
#pragma once
#include "core/Chessboard.h"

// Black (to move after White's move) has no counterplay left that could spoil White's win.
bool IsBlackCounterplayStopped(TChessboard& board);
