// Passed-pawn questions of the second level.
#pragma once
#include "core/Chessboard.h"

// The white pawn on `pawnField` would be passed with the figure on `clearedField` taken off.
bool IsWhitePawnPassedWithFieldCleared(const TChessboard& board, int pawnField, int clearedField);
