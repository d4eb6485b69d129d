// The length of a white king walk over an island map (a value of 1 or more, read as a signed byte: the king
// may stand there; below 1: closed).
#pragma once
#include "core/Chessboard.h"

// King steps of a walk from (fromFile, fromRank) to (toFile, toRank) over squares open in `map` that hold no
// white figure and that Black does not attack with the white king lifted; -1 when there is none, or when a
// stop or skip of the solve ended the walk. The walk is depth first (nearer squares first): it is found
// whenever one exists, but it need not be a shortest one.
i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map);
