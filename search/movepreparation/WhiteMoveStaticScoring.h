// The second scoring method of the White move preparation: signed keys from position rules.
#pragma once
#include "core/Chessboard.h"

// Rekeys and sorts the moves by the static rules; returns the number of moves to search.
u8 ScoreWhiteMovesStatically(TChessboard& board, u8 count, TMove* moves);

// The square of the first white figure (queens, then rooks, then the others) that Black can win; 255 none.
u8 FindHangingWhiteFigure(TChessboard& board, u8 unused = 0);
