#include "search/heuristictests/KingWalkLength.h"

// Stand-in: finds no walk, so its callers treat the pawns as not applicable.
u8 GetKingWalkLengthToField(const TChessboard&, u8, u8, u8*) { return 255; }
