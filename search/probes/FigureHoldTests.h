// Whether single black figures stay held in the figure-trap analysis: the deeper search, and the step
// tests of pawns and rooks.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/predicates/FigureTrapAnalysis.h"

// A deeper search (to `depth` plies) finds that the black figure on `field` cannot get free.
bool IsBlackFigureHeldBySearch(TChessboard& board, int field, u8 depth, TFigureTrapLists& lists);
// The black pawn on (file, rank) stays held.
bool IsBlackPawnHeld(TChessboard& board, int file, int rank, TFigureTrapLists& lists);
// Step test of the black rook on (file, rank): `fields` holds its own field and gains the fields it can go to.
bool IsBlackRookHeld(TChessboard& board, int file, int rank, TFieldList<23>& fields, TFigureTrapLists& lists);
// The weaker step test that lets the rook keep one more field to go to.
bool IsBlackRookHeldWithExit(TChessboard& board, int file, int rank, TFieldList<23>& fields, TFieldList<23>& reached);
// Rook counterpart of the bishop test on the board.
bool IsBlackRookHeldOnBoard(TChessboard& board, int file, int rank, TFieldList<23>& fields, TFigureTrapLists& lists);
