// Pawn mobility and blockade tests of White's move preparation.
#pragma once
#include "core/Chessboard.h"

// A black pawn on ranks 2 to 4 that can usefully advance; 255 none.
u8 FindAdvanceableBlackPawn(const TChessboard& board);
