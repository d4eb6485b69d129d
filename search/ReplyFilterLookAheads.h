// Check look-aheads of the defender reply filters.
#pragma once
#include "core/Chessboard.h"

// Black (to move) has a check that White cannot answer by taking the checking figure (non-zero);
// with countAll the number of such checks.
u8 CountBlackChecksNotAnsweredByCapture(TChessboard& board, u8 countAll);
