// Short look-aheads of the defender reply filters that other predicates ask as well.
#pragma once
#include "core/Chessboard.h"

// White to move: the black checks White could not answer by taking the checking figure; without
// `countAll` 0 or 1.
u8 CountBlackChecksNotAnsweredByCapture(TChessboard& board, bool countAll);
