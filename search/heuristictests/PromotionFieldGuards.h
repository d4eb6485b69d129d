// Whether a black move gives up the guard of a white seventh-rank pawn's promotion square.
#pragma once
#include "core/Chessboard.h"

bool DoesBlackMoveAbandonPromotionField(const TChessboard& board, const TMove& move, u8 pawnField);
