// White's moves around two squares a and b next to the black king that give check or pin a black
// figure, each marked in its key byte: 2 for a check, 1 for a pin that is not refuted.
#pragma once
#include "core/Chessboard.h"

// `out` needs room for MaxMovesPerPosition moves; returns their number. White in check hands over
// to the evasion form.
u8 SelectWhiteMovesForFieldPair(TChessboard& board, int aFile, int aRank, int bFile, int bRank, TMove* out);
u8 SelectWhiteEvasionsForFieldPair(TChessboard& board, int a, int b, TMove* out);
// The pinning white move is to be rejected: Black's king escapes toward b, or the move repeats an
// earlier position or is refused. Only asked with 14 or more plies left.
bool IsPinningWhiteMoveRefuted(TChessboard& board, const TMove& move, int a, int b);
