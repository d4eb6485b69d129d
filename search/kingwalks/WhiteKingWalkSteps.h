// The white king's walk toward the black king over usable squares: its first step, whether a figure in
// the way is the obstacle, the figure move that opens the walk, and a walk between two squares that
// avoids listed squares.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The square of the walk's first step, or 255 when there is no walk.
u8 GetWhiteKingWalkStepToBlackKing(TChessboard& board);
// With the figure on `field` lifted, the walk starts on that very square (the figure is put back).
bool IsKingWalkFirstStepThroughVacatedField(TChessboard& board, u8 field);
// The first legal move of the white figure on `field` after which a walk exists; written only when found.
bool FindFigureMoveOpeningKingWalk(TChessboard& board, u8 field, u32* move);
// A king walk from `from` to `to` avoiding the forbidden squares; the path (entry 0 the start) copied to
// `path` when given.
bool FindWhiteKingPathAvoidingFields(TChessboard& board, u8 from, u8 to, u8* path, const TFieldList<64>* forbidden);
