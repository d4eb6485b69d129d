#include "search/heuristictests/BishopMoveDistances.h"

// Stand-in: fills no distance beyond the first wave (every other square stays unreached).
void FillBlackBishopMoveDistances(const TChessboard&, u8*, const TFieldList<64>&, u8) {}
