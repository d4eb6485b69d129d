// Shell-side helpers over the chess core that the problem readers and the main window share.
#pragma once
#include "core/Chessboard.h"

// Writes the initial ranks of a game (ranks 1, 2, 7 and 8) onto the board, with the kings' squares
// and no checkers. Ranks 3 to 6, the counters, the ply stack and the problem pointer are left as
// they are: callers recompute the derived fields afterwards.
void SetUpGameStartPosition(TChessboard& board);
