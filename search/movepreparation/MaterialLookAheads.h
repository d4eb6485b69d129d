// Short look-ahead searches of the White move preparation for promotions and material gains.
#pragma once
#include "core/Chessboard.h"

// White to move: with a record, the number of first moves written to it that force a winning promotion
// within n plies; without, 1 success / 0 failure.
u8 SearchPawnPromotionWin(TChessboard& board, u16 n, TMove* record, i16 balance);
// White to move: with a record, the number of first moves written that win material worth `target`
// within n plies (`gained` already won); without, 1 / 0.
u8 SearchWhiteMaterialWin(TChessboard& board, u8 n, i16 target, i16 gained, TMove* record);
bool CanWhiteWinMaterialWithin(TChessboard& board, u8 n, i16 target, i16 gained);
// Black to move: after every reply White wins material back within k plies.
bool CanWhiteRegainMaterialAfterEachReply(TChessboard& board, u8 k, u16 unused);
