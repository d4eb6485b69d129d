// White figures next to the white king that a black reply wins because a pin freezes them.
#pragma once
#include "core/Chessboard.h"

// (board after Black's reply) The value of the most valuable white figure beside the white king that
// is frozen by a pin, attacked by the moved figure and another black figure, and cannot be saved; 0
// none. The variant also asks for a black queen or a slider of the line's kind among the attackers.
int RateWhiteFiguresNextToWhiteKing(TChessboard& board);
int RateWhiteFiguresNextToWhiteKingVariant(TChessboard& board);
// Another white figure (not the king, not one a pin freezes beside the king) can defend the square
// with one move, pins respected.
bool CanWhiteBringDefenderToField(const TChessboard& board, int file, int rank);
