// How a single black figure reaches squares: a legal move to a square from which it attacks a target,
// and the bishop's distance map over squares it can use.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The black figure on `field` has a legal move to a square from which it attacks `target` (the king:
// a square next to the target). Castling is not looked at. `flag` is reserved (0).
bool CanBlackFigureMove(const TChessboard& board, int field, int target, u8 flag);
