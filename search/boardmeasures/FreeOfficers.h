// Free officers of the strongest kind present, and whether a line figure can come next to the black king.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The fields of the white queens that are not held (IsWhiteFigureImmobile); when there are none, of the
// rooks, then of the bishops and knights: the white twin of ListUntrappedBlackOfficers.
void ListFreeWhiteOfficersOfTopType(const TChessboard& board, TFieldList<64>& out);
// The figure on (file, rank) reaches a field next to the black king over empty fields: a rook or queen
// along its file or rank, a bishop or queen along a diagonal, a knight by one jump.
bool CanWhiteLineFigureApproachBlackKing(const TChessboard& board, int file, int rank);
