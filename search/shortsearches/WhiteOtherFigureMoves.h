// White's legal moves apart from one figure: whether White could still move if that figure were
// tied down.
#pragma once
#include "core/Chessboard.h"

// The legal moves of every white figure (the king included) except the one on (file, rank); `out`
// needs room for MaxMovesPerPosition moves. Returns their number.
u8 GenerateWhiteLegalMovesOfOtherFigures(const TChessboard& board, int file, int rank, TMove* out);
// Some white figure other than the one on (file, rank) has a legal move. The flag is not read.
bool HasWhiteLegalMoveWithOtherFigure(const TChessboard& board, int file, int rank, u8 flag = 0);
// The white figure on the field has a legal move (the flag is not read).
bool CanWhiteFigureMove(const TChessboard& board, int field, u8 flag);
