// The single-queen-mate pattern: only one white queen, present or about to be made by a pawn, can
// play against the black king; White's other units are blocked by black pawns and Black's figures
// other than the king cannot move. Asked in two variants (0 and 1: two rule sets for "cannot move").
#pragma once
#include "core/Chessboard.h"

// Works on copies (a trial pawn step in the ply stack's slot for the board's children); the board
// itself is never changed.
bool IsSingleQueenMatePattern(TChessboard& board, u8 variant);
