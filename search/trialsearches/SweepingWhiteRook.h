// Whether SH_SWEEPINGWHITEROOK fits a position: White's only free long-range figure is one rook that can
// sweep along White's first rank, Black still has pawns, and at most one black figure can move without
// allowing a mate in one. The board is only read.
#pragma once
#include "core/Chessboard.h"

// The white bishop, rook or queen on the field pins a black figure to the black king along a line on which
// the pinned figure cannot move (a rook or knight on a diagonal, a bishop or knight on a line).
bool DoesWhiteFigurePinBlackFigure(const TChessboard& board, int field);
// The position suits SH_SWEEPINGWHITEROOK.
bool IsSweepingWhiteRookPosition(TChessboard& board);
// With the rook also chosen as the key white figure: true keeps the sweeping rook instead.
bool PrefersSweepingRookToKeyFigure(const TChessboard& board);
