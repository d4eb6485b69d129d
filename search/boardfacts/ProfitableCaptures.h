// Whether one white figure can win something by a capture: the evaluators of White's candidate
// moves ask it of the figure a candidate moves. No move is made.
#pragma once
#include "core/Chessboard.h"

// The white figure on `square` can legally take a black bishop, rook, queen or knight (never a pawn
// or the king) without losing on the exchange: the victim is worth more than the taker, or no black
// figure can take back and the black king stands two or more steps away. Pawn and king captures need
// no such test (the king's only that Black does not attack the square); under SH_SWEEPINGWHITEROOK
// only rooks, pawns and the king count. False for a square without a white figure.
bool HasWhiteFigureProfitableCapture(const TChessboard& board, int square);
