// One-ply looks at White's answers after a black reply, for the reply filters.
#pragma once
#include "core/Chessboard.h"

// (White to move) Of the moves in the ply stack's hand-over list (HandedOverCount, HandedOverMoves):
// those that check the black king and whose figure Black cannot take on its target, written in
// order to `out` (which may be the hand-over list itself). Returns their number.
u8 SearchThreadMoveSubset(TChessboard& board, u8 unused, TMove* out);
// The highest figure rank of a black figure that a move of the hand-over list takes, a white king
// move only where Black does not guard the target, a pinned figure only along its pin line; minors
// count 3 when neither side has a queen or rook and the flag is clear. 0 none.
int RateThreadMoveSubset(TChessboard& board, u8 unused, bool flag);
// (White to move, or Black not in check: Black passes first) The number of White's moves (a king
// step only when it uncovers a slider's line to the black king) whose figure Black cannot take.
int SearchWhiteKingLineMovesWithBlackPassing(TChessboard& board, u8 unused = 255, u8 unused2 = 0);
// White's only queen reaches the square safely now, or gives a safe check from which it reaches the
// square in time (the square more than two steps from the black king, or two with every square next
// to both covered). False unless White has exactly one queen. Stores the queen's square in the
// board's tracked queen field when the tracked fields are not valid.
bool HasSafeWhiteMoveToField(TChessboard& board, int file, int rank);
