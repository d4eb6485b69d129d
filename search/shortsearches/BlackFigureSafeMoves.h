// Whether one black figure has a move that does not simply lose it or run into mate.
#pragma once
#include "core/Chessboard.h"

// Black to move: the black figure on the square has a legal move after which (for figures other than
// pawns) it is neither left hanging nor lost by exchange, the lone black queen does not stand exposed
// on the last move's diagonal, and White has no mate in one; a move after which White can no longer
// mate counts too. With capturesOnly only captures (and a pawn's diagonal step) are tried.
bool HasSafeMoveOfBlackFigure(TChessboard& board, int square, u8 capturesOnly);
