// A free square between the white king and one of its figures, for a king walk that goes round it.
#pragma once
#include "core/Chessboard.h"

// The first square, file by file and rank by rank, of the box spanned by the two squares (widened to the
// lines on both sides when they share a file or rank, clipped to the board) that is neither of them, holds
// no white figure and that Black does not attack; 255 none.
u8 FindFreeFieldBetweenKingAndFigure(const TChessboard& board, u8 kingField, u8 figureField);
