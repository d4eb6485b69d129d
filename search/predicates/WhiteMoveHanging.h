// Whether a white move would leave a white figure hanging, asked without making the move.
#pragma once
#include "core/Chessboard.h"

// With the figure on `from` put on `to` (a pawn reaching the last rank as a queen), some white queen,
// rook, bishop or knight stands next to the black king undefended, or a black figure other than the
// king can take it. The board is not changed.
bool WouldWhiteMoveLeaveFigureHanging(const TChessboard& board, int from, int to);
