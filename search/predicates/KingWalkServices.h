// Board questions the white king walk rests on: Black's figures that can still move safely, and
// promotion squares guarded once.
#pragma once
#include "core/Chessboard.h"

// Black's bishops, rooks, queens and knights with a legal move after which White has no mate in one
// and the moved figure is not left to a safe white capture. With White to move after a white pass.
u8 CountSafelyMovableBlackFigures(TChessboard& board);
// For an empty 8th-rank square with a white pawn below it, the pawn lifted: 0 when a black figure
// other than the king can step onto the square, else 1 when exactly one black figure attacks it
// (the king, say).
// 0 for any other square.
u8 IsPromotionFieldGuardedOnce(const TChessboard& board, int field);
