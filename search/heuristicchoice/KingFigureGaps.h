// A free square between the white king and one of its figures, for a king walk that goes round it.
#pragma once
#include "core/Chessboard.h"

// The first square of the box spanned by the two squares (widened around a shared line) that is neither of
// them and that Black does not attack; 255 none.
u8 FindFreeFieldBetweenKingAndFigure(const TChessboard& board, u8 kingField, u8 figureField);
