// Incomplete forcing searches of the White candidate evaluators: they try attacking White moves
// only, so true means a forcing mate was found and false proves nothing.
#pragma once
#include "core/Chessboard.h"

// White (to move) forces mate within min(plies left, 2n - 1) plies with attacking moves only.
bool LookAheadAttackerSearch(TChessboard& board, u16 moves);
// The black figures that stay blocked after the black move (made on a snapshot); 0 none.
u8 FindBlockedBlackFiguresAfterBlackMove(TChessboard& board, const TMove& move);
