// The length of a king walk toward a square, for the position tests of the special heuristics and the
// move preparation.
#pragma once
#include "core/Chessboard.h"

// King steps of a walk from `from` to a square next to `to` over squares that hold no black figure and
// that White does not attack with the black king lifted; 255 when there is none. With `path`, the start
// square and the walk's squares are written there.
u8 GetKingWalkLengthToField(const TChessboard& board, u8 from, u8 to, u8* path);
