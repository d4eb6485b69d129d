// The length of a king walk toward a square, for the position tests of the special heuristics and the
// move preparation.
#pragma once
#include "core/Chessboard.h"

// King steps of a shortest walk of the king on `from` to a square next to `to`, over squares that hold no
// figure of its side and that the other side does not attack with the walking king lifted (for the black
// king: no black figure, not attacked by White); 0 when `from` is next to `to` already, 255 when there is
// no walk. With `path`, the start square and the walk's squares are written there (length + 1 entries).
u8 GetKingWalkLengthToField(const TChessboard& board, u8 from, u8 to, u8* path);
