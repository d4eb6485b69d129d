// The queen-line search of the deeper levels of the best-defence analysis (search mode SM_DEFENCE).
#pragma once
#include "core/Chessboard.h"

// (board with White to move) White's queen stands on a diagonal of the black king and pins a black rook
// next to the king. Gates: White may pass and still mate within a few plies when Black may not answer
// with a pawn move; White has no direct mate within three plies more; then the full-depth register-free
// search FindMateNoRegister<2> with White's queen held to its triangle (SH_ZUGZWANGTRIANGLES). 1 only when
// that last search proves the mate; 0 otherwise, also when the position does not fit or a stop or skip
// aimed at the thread came. The block level of Black's pawn moves and the board's Heur are as found after
// every exit, a thrown error included; node-flag 0x200, the queen target field and the triangle record
// stay as the search left them.
u8 TryQueenLineSearchInDefenceAnalysis(TChessboard& board);
