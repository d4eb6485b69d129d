// Short look-aheads of the defender reply filters.
#pragma once
#include "core/Chessboard.h"

// Black checks that White cannot answer by taking the checker (after a white pass when White is to
// move; 1 when White is in check). Without countAll the answer is 0 or 1.
u8 CountBlackChecksNotAnsweredByCapture(TChessboard& board, bool countAll);
