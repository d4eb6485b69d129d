// Stand-in of the quicker-mate analysis, not built yet. It may only make the search slower, never
// change its answer.

#include "search/predicates/PositionPredicateServices.h"

// Stand-in: proves nothing, so the node searches.
bool FindQuickerMateWithAdditionalMoves(TChessboard&) { return false; }
