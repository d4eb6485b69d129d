// How a single black figure reaches squares: a legal move to a square from which it attacks a target,
// and the bishop's distance map over squares it can use.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The black figure on `field` has a legal move to a square from which it attacks `target` (the king:
// a square next to the target). Castling is not looked at. `flag` is reserved (0).
bool CanBlackFigureMove(const TChessboard& board, int field, int target, u8 flag);
// Breadth-first bishop moves from the frontier over squares without a black figure other than the
// bishop on `bishopField`. Squares where White can take, or that the white king guards (next to it,
// not covered by Black with the bishop lifted), get a distance but lead no further. Distances start
// at the frontier's own entries; unreached squares keep 255.
void FillBlackBishopDistanceMap(const TChessboard& board, u8 distances[64], TFieldList<64>& frontier, u8 bishopField);
