// Steps the strict forms of the two king-edge sections of the position test share (SH_KEEPKINGONTHEEDGE and
// SH_KEEPKINGWITHINEXTEDGE). White is to move on the tested board; the board is left as it was found.
#pragma once
#include "core/Chessboard.h"

// Black's last move (not a king move) blocked a check of the parent without taking the checker, and no
// black figure but the king defends the blocking unit: true when the block stands, that is the unit is not
// next to the black king, or no White unit other than the checker can take it.
bool IsCheckBlockStanding(const TChessboard& board);
// White's last move took a black unit (not a black pawn that already stood there two plies before the
// grandparent), and fewer than three plies were played since the root or Black's move before took
// nothing; with `seaSnakeRule` also when SH_SEASNAKE is set and that move took a pawn.
bool DidWhiteJustWinMaterial(const TChessboard& board, bool seaSnakeRule);

// The short searches of the strict forms: true when White mates. With one ply left the mate in one; else
// the named search on the board or, when it has more plies, on a copy cut to 3 (5, 9) plies.
bool MatesByCheckingMateInTwo(TChessboard& board);   // the checking mate in two (a failure is not stored)
bool MatesByCastlingMateInTwo(TChessboard& board);   // the checking mate in two with castling
bool MatesByRestrictedMateInThree(TChessboard& board);  // the restricted mate in three (5 plies)
bool MatesByCandidateMateInThree(TChessboard& board);   // the candidate mate in three (9 plies)
