// Whether one white pawn wins its race to the eighth rank in the plies the search has left.
#pragma once
#include "core/Chessboard.h"

// The white pawn on `field`: a seventh-rank pawn with an empty or black-occupied promotion square that
// Black does not attack wins at once. Against at most one black officer that is not trapped it wins when
// it needs no more than half the remaining plies (a quarter with the black king ahead on its file or a
// neighbouring one), its path is free of black pawns, White has an officer and the white king is near
// enough. Otherwise it loses against a black queen, rook, bishop or two knights, or when it is too far
// back; with its path free it wins; with black pawns in the way only two white officers, or one white
// bishop on the colour of every black pawn ahead of it within one file, make it win.
bool CanWhitePawnWinPromotionRace(const TChessboard& board, int field);
