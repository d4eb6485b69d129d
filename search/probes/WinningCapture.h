// White's winning capture and the white king's step out of a check, as the trap tests of Black's figures
// use them.
#pragma once
#include "core/Chessboard.h"

// White (to move) has a capture that wins material; written to `out` when found.
bool FindWinningWhiteCapture(TChessboard& board, TMove* out);
// The white king, attacked by Black, steps to a safe empty neighbour (the board is changed); false when it
// has none.
bool StepWhiteKingToSafeField(TChessboard& board);
