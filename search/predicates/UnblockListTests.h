// Tests of the figures on the SH_DONTLETFIGUREUNBLOCK list.
#pragma once
#include "core/Chessboard.h"

// A listed figure other than one on the square stands next to the square on a line of its own kind,
// or a knight's jump away.
bool IsFieldNextToListedFigure(const TChessboard& board, int square);
