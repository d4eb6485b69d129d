// Is a white figure still active: can it give check with a move after which it cannot simply be
// taken? With Black to move (and not in check) Black passes first, so the question is always about
// White's next move.
#pragma once
#include "core/Chessboard.h"

// 1 when the white figure on `field` has such a check, else 0 (also for an empty square, a black
// figure, and Black to move in check, where no pass is possible). Writes only the ply stack's
// slots for the following plies.
u8 HasWhiteFigureSafeMoveAfterPass(TChessboard& board, int field);
