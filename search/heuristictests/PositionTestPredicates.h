// Board predicates of the position test: counts of units near the black king.
#pragma once
#include "core/Chessboard.h"

// Black units other than the king on the 5 x 5 square around the black king (clipped to the board).
int CountBlackUnitsNearBlackKing(const TChessboard& board);
// White pawns three files either side of the black king, from three ranks below it to one above.
u8 CountWhitePawnsNearBlackKingWide(const TChessboard& board);
// White pawns two files either side of the black king, from two ranks below it to one above.
u8 CountWhitePawnsNearBlackKing(const TChessboard& board);
// Free fields of the black king (lifted) on the ring at king distance `distance` (callers pass 2).
u8 CountBlackKingFreeFieldsAtDistanceTwo(const TChessboard& board, int distance);
