/*
 * Binds the shared mate-or-queen test to level 2 as its follow-up callback.
 */
#include "search/probes/MateOrSafeQueen.h"

#include "search/probes/MateOrSafeQueenChain.h"

bool CanForceMateOrSafeQueenLevel1(TChessboard& board) { return CanForceMateOrSafeQueenWith(board, &CanForceMateOrSafeQueenLevel2); }
