// Measures of the black king's region and of Black's pawn play that the White move preparation keeps and
// the quicker-mate analysis reads.
#pragma once
#include "core/Chessboard.h"

// The first black pawn (square order) on ranks 1 to 4 that can advance without freeing a white figure's
// hold; 255 when none.
u8 FindAdvancingBlackPawn(const TChessboard& board);
// The smaller of the numbers of distinct files and distinct ranks among the squares of the black king's
// region (the squares it reaches by king steps through squares free of black figures and of White's attacks).
u8 GetBlackKingRegionSpan(const TChessboard& board);
// The same measure with the figure on `from` moved to `to` for the time of the count; the board is restored.
u8 GetBlackKingRegionSpanAfterMove(TChessboard& board, int from, int to);
