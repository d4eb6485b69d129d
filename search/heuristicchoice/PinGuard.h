// The pin guard for a single move of a unit, shared by the sea-snake move generator and the position
// test's predicates.
#pragma once
#include "core/Chessboard.h"

// True when the move of the unit on `from` (whose own king stands on `king`) to `to` must be treated as
// impossible because the unit is pinned to its king.
bool IsMoveBlockedByPin(const TChessboard& board, int from, int king, int to, bool white);
// A black pawn stands on (file, rank + 1) ... (file, 6).
bool IsBlackPawnAboveOnFile(const TChessboard& board, int file, int rank);
