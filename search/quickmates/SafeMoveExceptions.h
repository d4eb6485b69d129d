// The special heuristics' own safe-move test of a black figure: moves the plain test rejects may
// still count when White's replies cannot exploit them. Defined with the position tests
// (search/quickmates/SafeBlackMoves.cpp), where it is also known as HasBlackFigureSafeMove.
#pragma once
#include "core/Chessboard.h"

// The black figure on `square` (Black to move) has a move that is safe: White can no longer mate
// after it; or it leaves the figure neither hanging, nor the queen on the opened diagonal, nor lost by
// exchange (each excused when White has no safe confining move afterwards), and allows no mate in one.
// With capturesOnly only captures are tried (a pawn's en-passant capture included).
bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly);
