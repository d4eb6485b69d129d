// Step tests of the white king's walks.
#pragma once
#include "core/Chessboard.h"

// The square comes back next to the walk: at most one king step from one of entries 0 to `last` - 1, or two
// steps from one of entries 0 to `last` - 2 with a square next to both that holds no white figure and that
// Black does not attack (the king could have gone there directly). False when `last` is below 1.
bool IsSquareNearEarlierPathSquare(const TChessboard& board, const u8* walk, int last, int square);
