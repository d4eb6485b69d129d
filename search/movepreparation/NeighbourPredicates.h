// Predicates of White's move preparation that the position tests of this folder build on.
#pragma once
#include "core/Chessboard.h"

// One white figure that could take on the square, the king first, then pawns, knights, diagonals and
// lines; figures held by a pin are passed over.
bool FindWhiteAttackerOfFieldDiagonalsFirst(const TChessboard& board, i8 file, i8 rank, u8* out);
// A square of the rectangle of files firstFile..lastFile and ranks 0..lastRank is held by White.
bool HasWhiteControlledFieldInArea(const TChessboard& board, u8 firstFile, const void* unused, i8 lastFile, i8 lastRank);
// Black moves that bring a figure other than the one on `excluded` (-1 none) onto (file, rank); appended
// to `out`, their number returned.
u8 CollectBlackApproachMovesToField(const TChessboard& board, u8 file, u8 rank, TMove* out, i8 excluded);
