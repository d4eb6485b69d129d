// Material look-aheads of the move preparation: can White, moving first, win a given amount within a few
// plies (recording the first moves that do), and can White win back at once whatever Black takes with its
// reply. Depths are in plies, odd with White to move; amounts in figure values (pawn 1, knight and bishop
// 3, rook 5, queen 9, king 10). Moves are made in the ply stack's slots; the board is not changed.
#pragma once
#include "core/Chessboard.h"

// White wins at least `target` (from `gained` won so far) within `plies`, with Black's best immediate
// recovery subtracted and, below a net gain of 11, Black left without knights, bishops, rooks and queens.
// With `record`: the number of White moves that do it, written there (each once); without: 1 or 0.
u8 SearchWhiteMaterialWin(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, void* = nullptr,
                          void* = nullptr);
// The same question without a record, a promotion counting its figure less 3 and a seventh-rank pawn that
// Black takes 3 (the look-ahead of CanKeepMaterialGainWithinDepth, search/quickmates/MaterialGainSearches.h).
bool CanWhiteWinMaterialWithin(TChessboard& board, u8 plies, i16 target, i16 gained, void* = nullptr, void* = nullptr);
// Black to move: every black reply either gives White back 2 (plus what it took) by a capture within
// `plies`, or is no real gain: enough plies are left, the exchange favours White, the reply checks or
// attacks a white officer, and White wins it back within two more plies.
bool CanWhiteRegainMaterialAfterEachReply(TChessboard& board, u8 plies, u16 unused = 2);
