// FEN text of a board as a narrow string (the buffer form is TChessboard::WriteFENChars).
#pragma once
#include <string>

#include "core/Chessboard.h"

// The same text as TChessboard::WriteFENChars with the full-move number derived.
std::string GetFENString(const TChessboard& board, bool bPlacementOnly);
