// White's safe checks as a move list, for the short searches that try nothing but them.
#pragma once
#include "core/Chessboard.h"

// White's checks (castling included; a king step only when it uncovers a slider's check) that the
// move maker accepts, that repeat no earlier position of the line, and after which no black figure
// but the king can take the moved figure, nor the king when White leaves it unguarded. `from` limits
// the list to one figure's checks (255: all). With Black to move (not in check) after a black pass.
// The buffer needs room for MaxMovesPerPosition moves; returns the count.
u8 ListSafeWhiteChecks(TChessboard& board, u8 from, TMove* out);
