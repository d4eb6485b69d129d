// The length of a white king walk over an island map (1: the king may stand there, 0: closed).
#pragma once
#include "core/Chessboard.h"

// King steps from (fromFile, fromRank) to (toFile, toRank) over squares open in `map` that hold no white
// figure and that Black does not attack with the white king lifted; -1 when there is no walk.
i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map);
