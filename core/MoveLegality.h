// Whether a move may be made on a board: a move of the side to move's figure that its figure's move list
// holds and that the move maker accepts (it leaves its own king out of check).
#pragma once
#include "core/Chessboard.h"

bool IsMoveLegal(const TChessboard& board, TMove move);
