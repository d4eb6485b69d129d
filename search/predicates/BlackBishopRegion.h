// The region of a lone black bishop closed off by black pawns that white pawns block (the one-colour
// simplification with a separated black bishop).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// From the bishop on (file, rank): true when its diagonal region is closed: every reached empty field has
// empty orthogonal neighbours and every blocking unit is a black pawn with a white pawn below it. Fills
// the walling pawns and the region's fields. path/depth: the walk's work area and its depth (0 at the start).
bool ExploreBlackBishopRegion(TChessboard& board, int file, int rank, u8* path, u8 depth, TFieldList<23>& pawnFields,
                              TFieldList<64>& regionFields);
