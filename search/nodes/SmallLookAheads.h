// Small look-aheads of the search nodes.
#pragma once
#include "core/Chessboard.h"

// White to move: White's moves after which Black is in check or has exactly one legal move (further
// screened); written to `out` (room for MaxMovesPerPosition), their number returned.
u8 CollectForcingWhiteMoves(TChessboard& board, u8 mode, TMove* out);
// Black to move: exactly one legal reply leaves White without a mate in one and without a short mate
// in two; that reply is written to `defence`.
bool FindOnlyBlackDefenceDeep(TChessboard& board, TMove* defence);
