// The special heuristics' own safe-move test of a black figure: moves the plain test rejects may
// still count when White's replies cannot exploit them.
#pragma once
#include "core/Chessboard.h"

bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly);
