// Incomplete forcing searches of the White candidate evaluators: they try attacking White moves
// only, so true means a forcing mate was found and false proves nothing.
#pragma once
#include "core/Chessboard.h"

// White (to move) forces mate within min(plies left, 2n - 1) plies with attacking moves only.
bool LookAheadAttackerSearch(TChessboard& board, u16 moves);
// (FindBlockedBlackFiguresAfterBlackMove: search/predicates/BlockedBlackFigures.h)
