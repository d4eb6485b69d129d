// Endings where Black keeps a rook or queen but its figures are tied up: White wins by walking its
// king across the board to the black king while Black can do nothing useful.
#pragma once
#include "core/Chessboard.h"

// The position allows the king walk (with flag 1 only under SH_DONTLETFIGUREUNBLOCK). The board is
// left as it was.
bool CanWhiteKingWalkToBlackKing(TChessboard& board, u8 flag);
// White to move forces a king-walk position within `depth` + 1 moves, each met by Black's only defence.
bool CanReachWhiteKingWalkPosition(TChessboard& board, u8 depth);
