// Moves written for the window and its clipboard texts: the short notation of the last move made, with
// only as much of the from square as tells the move apart, the long notation with the figure's letter,
// the material as letters, and the tokens of a typed move list.
#pragma once
#include <string>

#include "core/Chessboard.h"
#include "core/DialogMoveText.h"
#include "core/MaterialCounts.h"  // GetMaterialText

// Other figures of the moving kind that could have made a move of the same kind to the same square.
int FindOtherMoversToSquare(const TChessboard& board, u8* squares);
// "Ngf3", "ed5", "e8Q", "0-0"; empty for a board without a parent.
std::string GetLastMoveShortNotation(const TChessboard& board);
// Tokens separated by runs of blanks; `cursor` starts at std::string::npos and the result is empty at the end.
std::string GetNextToken(const std::string& text, size_t& cursor);
