// How dangerous Black's threat against a square of White's first rank is: a white figure there that
// Black takes while White is otherwise stuck, or a second-rank black pawn about to promote there.
#pragma once
#include "core/Chessboard.h"

constexpr u8 BlackThreatUnstoppable = 0;
constexpr u8 BlackThreatNone = 1;
constexpr u8 BlackThreatAnswered = 2;
constexpr u8 BlackThreatUnclear = 255;

// (White to move; file of the first-rank square, mode): 0 unstoppable, 1 no threat, 2 every
// promotion of the pawn above it is met by one white check, 255 otherwise. Mode 1 looks at the
// black pawn above the square; any other mode only at a white figure on it. Read as a signed byte,
// 0 and 255 are the results bad for White. The board is unchanged: White's answers are tried in
// its ply stack's slots.
u8 ClassifyBlackThreatAgainstField(const TChessboard& board, int file, u8 mode);
