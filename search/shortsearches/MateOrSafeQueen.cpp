/*
 * Enters the chain at its shared body, with level 2 judging Black's replies.
 */
#include "search/shortsearches/MateOrSafeQueen.h"

#include "search/shortsearches/MateOrSafeQueenChain.h"

bool CanWhiteForceMateOrSafeQueenInFour(TChessboard& board) { return CanForceMateOrSafeQueenWith(board, &CanForceMateOrSafeQueenLevel2); }
