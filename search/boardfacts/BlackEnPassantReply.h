// After a White move: can Black answer by taking the moved unit, en passant or in an exchange,
// without loss.
#pragma once
#include "core/Chessboard.h"

// False when the White move captured. A double step next to a free black pawn is taken en passant
// when the square passed over is safe for the taker; otherwise the exchange on the moved unit's
// square decides.
bool CanBlackTakeEnPassantSafely(const TChessboard& board);
