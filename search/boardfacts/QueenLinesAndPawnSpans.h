// Two questions the defender reply filters ask while they score Black's replies: does the white
// queen (or the white figure on a square) keep a safe move along its lines, and does anything that
// can stop or escort a pawn stand in front of a square.
#pragma once
#include "core/Chessboard.h"

// A safe line square for the figure on `square` (Black cannot take there, or the only taker is the
// black king and White covers the square twice), or a line that reaches the black queen.
bool HasWhiteQueenSafeLineMove(const TChessboard& board, int square);
// 1 when a pawn of either colour or the white king stands on files file-1..file+1 between rank+1
// and the 7th rank; the promotion rank is never looked at.
u8 IsAnyPawnOrWhiteKingInFrontSpan(const TChessboard& board, int file, int rank);
