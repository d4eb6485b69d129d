// Free officers of the strongest kind present, and whether a line figure can come next to the black king.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The fields of the black queens that are not trapped; when there are none, of the rooks, then the
// bishops, then the knights that are not trapped.
void ListFreeBlackOfficersOfTopType(const TChessboard& board, TFieldList<23>& out);
// The same for White (figures that are not held).
void ListFreeWhiteOfficersOfTopType(const TChessboard& board, TFieldList<23>& out);
// The figure on (file, rank) reaches a field next to the black king over empty fields: a rook or queen
// along its file or rank, a bishop or queen along a diagonal, a knight by one jump.
bool CanWhiteLineFigureApproachBlackKing(const TChessboard& board, int file, int rank);
