#include "search/shortsearches/MateOrSafeQueen.h"

#include "search/shortsearches/MateOrSafeQueenChain.h"

bool CanForceMateOrSafeQueenLevel1(TChessboard& board) { return CanForceMateOrSafeQueenWith(board, &CanForceMateOrSafeQueenLevel2); }
