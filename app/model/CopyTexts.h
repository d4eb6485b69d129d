// Texts that the copy commands put on the clipboard: the moves made, numbered, in long or short notation
// with check and mate marks, and the test whether a position reached by moves would be read differently
// when taken alone (castling and en-passant rights that only the game that led to it decides).
#pragma once
#include <string>

#include "core/Chessboard.h"

// "1. e2-e4 e7-e5 2. Qd1-h5 ..." from the line's first move to the board; ends with a blank, empty without moves.
std::string BuildMovesText(const TChessboard& board, bool bShortNotation);
// True when the position alone allows a castling or an en-passant capture that the game does not, or
// the other way round.
bool IsPositionAmbiguousAlone(const TChessboard& board);
