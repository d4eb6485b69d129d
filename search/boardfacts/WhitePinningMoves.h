// White moves that pin a black figure against its king, or act on a pin that already holds it.
#pragma once
#include "core/Chessboard.h"

// The figure on (file, rank): diagonal pins, file and rank pins (a black pawn on the king's file only
// when it is blocked and a white figure stands diagonally below it), promotions on the ray behind it and
// castling onto the pin line. The two variants find White's sliders from the tracked squares and by a scan
// of the board; they give the same moves when the tracked squares are exact.
u8 GenerateWhitePinningMovesTracked(const TChessboard& board, TMove* out, int file, int rank);
u8 GenerateWhitePinningMovesByScan(const TChessboard& board, TMove* out, int file, int rank);
