// The black pawn box around the black king that the choice of special heuristics reads as a closed edge.
#pragma once
#include "core/Chessboard.h"

// 1 when the black king (ranks 3-6, files b-g) stands in the box: a white pawn right below it and the white
// king two below, white pawns left and right of the king, black pawns diagonally above it on both sides and
// no black pawn above it on its file; on the b- and g-files the edge file holds no black pawn but the box's
// own (another one there could open the box from the side). Else 0.
u8 IsBlackPawnBoxPattern(TChessboard& board);
