// Position tests that the choice of the edge heuristics asks about the black king's corner and Black's
// last mobile unit, and whether a white figure comes next to the black king. None changes the board.
#pragma once
#include "core/Chessboard.h"

// The white figure on `field` can come to a field next to the black king within two of its moves over
// clear lines (255: no figure, false).
bool CanWhiteFigureReachBlackKingNeighbour(const TChessboard& board, u8 field);
// Exactly one black unit has a legal move, it is a rook or a queen, and the black king has no flight field.
bool IsRookOrQueenOnlyMobileBlackUnit(TChessboard& board);
// The black king stands on the edge line within two fields of a corner, and the field b2, g2, b7 or g7 of
// its quarter is empty and not attacked by White.
bool IsCornerDiagonalFieldFreeForBlackKing(const TChessboard& board);
