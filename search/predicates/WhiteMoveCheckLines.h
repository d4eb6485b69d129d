// Check, pin and line tests of the white move selection around two squares next to the black king,
// and the two line counts the position solver rates first moves by.
#pragma once
#include "core/Chessboard.h"

// The white move gives check, directly or by discovery (castling by the rook, promotions by the new
// figure, en passant through both vacated squares).
bool DoesWhiteMoveGiveCheckByLines(const TChessboard& board, const TMove& move);
// The white en-passant capture gives check.
bool DoesEnPassantGiveCheck(const TChessboard& board, const TMove& move);
// The promotion gives check by the new figure from its square or by the line it uncovers.
bool DoesWhitePromotionGiveCheck(const TChessboard& board, const TMove& move);
// After the move, the black figure on `a` (next to the black king) is pinned, by the moving slider or
// by the line the move opens; false when `b` lies on the pin line.
bool DoesWhiteMovePinBlackFigure(const TChessboard& board, const TMove& move, int a, int b);
// With the white king on an open line to `T` and a white slider of that line behind it: the king's
// safe steps off the line written to `out` (room for 8). Returns their number.
u8 ListWhiteKingStepsOffLine(const TChessboard& board, int file, int rank, TMove* out);
// Room a white rook on `field` would have: empty squares along rank and file, plus the first occupied
// square of each direction when it holds no white figure.
u8 CountWhiteRookMovesFromField(const TChessboard& board, int field);
// The move's target square (bits 8-15) is crossed by black sliders' lines from different sides in a
// way a single blocker on the square cannot shut; false when a black figure stands there.
bool IsFieldCrossedByBlackLines(const TChessboard& board, u32 move);
