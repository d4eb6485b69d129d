// Look-ahead tests of the sweeping white rook.
#pragma once
#include "core/Chessboard.h"

// Black's moves that bring a figure next to (or onto a square bearing on) the target, the excluded square's
// figure left out (-1 none); returns the number of moves appended to `out`.
u8 CollectBlackApproachMovesToField(const TChessboard& board, u8 file, u8 rank, TMove* out, i8 excluded);
