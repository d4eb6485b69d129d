// The second scoring method of the White move preparation: signed keys from position rules.
#pragma once
#include "core/Chessboard.h"

// Rekeys and sorts the moves by the static rules; returns the number of moves to search.
u8 ScoreWhiteMovesStatically(TChessboard& board, u8 count, TMove* moves);
