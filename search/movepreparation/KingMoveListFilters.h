// Black king region helpers of White's move preparation.
#pragma once
#include "core/Chessboard.h"

// Removes the moves of the king on `kingField` that end within one step of `field`, keeping the order of
// the others; returns the new count.
u8 RemoveKingMovesNearField(TMove* moves, u8 count, i8 kingField, i8 field);
