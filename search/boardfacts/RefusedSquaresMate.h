// White's mate in one that leaves its mating move behind.
#pragma once
#include "core/Chessboard.h"

// White to move: a move that mates at once. The candidates, their order and the refusals of the
// checked make-move (one-colour squares, refused-square lists) are those of HasWhiteMateInOne; on
// success the mating move goes to the ply stack's LastMatingMove, on failure that field is left alone.
bool HasWhiteMateInOneWithRefusedSquares(TChessboard& board);
