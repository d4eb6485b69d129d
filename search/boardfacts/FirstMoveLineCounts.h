// The two line counts the position solver rates first moves by.
#pragma once
#include "core/Chessboard.h"

// Room a white rook on `field` would have: empty squares along rank and file, plus the first occupied
// square of each direction when it holds no white figure.
u8 CountWhiteRookMovesFromField(const TChessboard& board, int field);
// The move's target square (bits 8-15) is crossed by black sliders' lines from different sides in a
// way a single blocker on the square cannot shut; false when a black figure stands there.
bool IsFieldCrossedByBlackLines(const TChessboard& board, u32 move);
// True when exactly two black line pieces are the first units seen from the move's to field (packed as in
// IsFieldCrossedByBlackLines), under the same geometric conditions for the two.
bool DoesMoveInterceptTwoBlackLinePieces(const TChessboard& board, u32 move);
