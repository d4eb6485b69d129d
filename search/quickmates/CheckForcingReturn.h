// The check that forces the last move back, for the SH_KEEPKINGONTHEEDGE test of the position test:
// after a Black move, a White check whose only answers are to take that move back (without repeating a
// position of the line) or to put a figure onto the square it left and then have no figure move that
// escapes the mate.
#pragma once
#include "core/Chessboard.h"

// Board with White to move. 1 when such a check exists (written to out[0]), 0 otherwise.
u8 FindCheckForcingReturn(TChessboard& board, TMove* out);
