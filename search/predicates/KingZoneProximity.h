// Proximity questions about the kings' zones.
#pragma once
#include "core/Chessboard.h"

// A white pawn stands on files fileLo..fileHi and ranks rankLo..rankHi (bounds included).
bool HasWhitePawnInArea(const TChessboard& board, int fileLo, int rankLo, int fileHi, int rankHi);
