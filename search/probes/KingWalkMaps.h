// Services of the white king walk: the strict walk's first step, the black moves that would bring a figure
// to attack a square, and the depth-first walk between two squares over cached usable squares.
#pragma once
#include "core/Chessboard.h"

// The first step of a white king walk to the black king over squares no black move can come to attack;
// 255 none.
u8 GetStrictWhiteKingWalkStep(const TChessboard& board);
// The legal black moves after which a black figure (not already attacking it) would attack (file, rank).
u8 ListBlackMovesAttackingField(const TChessboard& board, int file, int rank, TMove* out);
// Depth-first king walk from `from` to next to `to`; `usable` and `deadEnds` are 64-byte caches (255 not yet
// known). The walk is written into `path` from entry `depth` on.
bool SearchWhiteKingWalk(TChessboard& board, u8 depth, u8* path, u8 from, u8 to, u8* usable, u8* deadEnds);
