// Tests of the figure that the last move brought to its square, as the probes of the second level
// need them.
#pragma once
#include "core/Chessboard.h"

// After a white move: the moved white figure (not the king, not a capture) is attacked by Black and
// not protected. After a black move: White can take the moved black figure without loss.
bool IsLastMovedFigureHanging(const TChessboard& board);
// Black has exactly one queen, it shares a diagonal with the last move's from-square, and White can
// safely go to the queen's square.
bool IsBlackQueenOnLastMoveDiagonal(const TChessboard& board);
// A single black figure checks the white king and it is the figure that just moved, and White can take
// it: the white king next to it with its square undefended, or another white figure.
bool CanWhiteCaptureCheckingFigure(TChessboard& board);
