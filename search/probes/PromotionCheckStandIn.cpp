// Stand-in of a second-level predicate not built yet. It may only make the search slower, never change
// its answer.
#include "search/probes/WhitePromotionTests.h"

// Stand-in: finds no safe checking promotion, so no candidate is added for one.
bool CanWhitePawnPromoteWithSafeCheck(TChessboard&, int, int, int, int) { return false; }
