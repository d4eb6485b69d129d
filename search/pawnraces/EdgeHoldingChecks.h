// Whether White can keep the black king on the edge with checks: every step into the inner 6x6 block
// is met by checks that drive it back (and, with the flag, keep it within two squares of the white
// king), win a black figure with the queen safe, mate or promote.
#pragma once
#include "core/Chessboard.h"

// Either side to move; `depth` white checks are still allowed. The board is not changed; children go
// to the ply stack's slots.
bool CanWhiteKeepBlackKingOnEdge(TChessboard& board, u8 depth, u8 flag);
// Black to move after a white check: every legal reply keeps the king on the edge or is answered.
bool DoAllBlackRepliesToCheckKeepKingOnEdge(TChessboard& board, u8 depth, u8 flag);
