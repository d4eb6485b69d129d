// Whether a single black figure can move at all, and whether it can move onto a field next to its
// own king, by the geometry around it alone: no move is made, and no pin or king safety is tested
// (the black king's flight fields apart). They tell whether a figure is walled in, not whether it
// has a legal move; TChessboard::CanBlackPieceMove answers that.
#pragma once
#include "core/Chessboard.h"

// The black figure on (file, rank) has a neighbouring field (jump field for a knight) that holds no
// black figure; a pawn can push or take (en passant after White's double step included); the king has
// a flight field (asked for the king's recorded field). False for other codes.
bool BlackPieceHasMove(const TChessboard& board, i8 file, i8 rank);
// The black rook, bishop, queen or knight on (file, rank) has a step onto a field next to its king
// that holds no black figure (by the short walks of each figure kind).
bool CanBlackFigureMoveNextToBlackKing(const TChessboard& board, i8 file, i8 rank);
