// Board questions the white king walk rests on: promotion squares guarded once (Black's figures that can
// still move safely are counted by CountBlackOfficersWithSafeMove).
#pragma once
#include "core/Chessboard.h"

// For an empty 8th-rank square with a white pawn below it, the pawn lifted: 0 when a white figure
// other than the king could take on the square, else 1 when exactly one black figure attacks it
// (x-ray entries counted as figures of their own, pinned ones too). 0 for any other square.
u8 IsPromotionFieldGuardedOnce(const TChessboard& board, int field);
