// The special-heuristics test of a position (after a Black reply): does it break one of the active
// special heuristics? 0 it passes; 1 or 2 it is rejected; a negative value marks an exception the reply
// filters let through. Callers mostly ask only whether the value is positive.
#pragma once
#include "core/Chessboard.h"

template <bool LogMoves>
i8 CheckSpecialHeuristics(TChessboard& board, int unused);
