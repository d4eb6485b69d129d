// How hemmed in Black's heavy figures are: the directions in which a black rook or queen could still
// get away, and the black rooks and queens standing next to a square. The board is never changed.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Of the four file and rank directions from the black rook on `square`, those that are a way out.
u8 CountBlackRookEscapeRoutes(const TChessboard& board, int square);
// Of the eight directions from the black queen on `square`, those that are a way out.
u8 CountBlackQueenEscapeRoutes(const TChessboard& board, int square);
// Clears `list`, then adds the black rooks and queens in the 3 x 3 block around (file, rank), the
// centre left out, rank by rank from the top and file by file from the left; returns the count.
u8 ListBlackRooksAndQueensAroundField(const TChessboard& board, int file, int rank, TFieldList<23>& list);
