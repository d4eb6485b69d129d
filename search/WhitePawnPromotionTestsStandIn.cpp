// Stand-in: never claims a safe promotion yet (the recursive promotion test comes later).
#include "search/WhitePawnPromotionTests.h"

bool CanWhitePromotePawnSafely(TChessboard&) { return false; }
