// Stand-ins of the black king's region measures, not built yet: each gives the answer under which the
// quicker-mate analysis tries the fewest moves (it proves every mate it reports by a search of its own).

#include "search/movepreparation/BlackKingRegionServices.h"

// Stand-in: finds no advancing pawn.
u8 FindAdvancingBlackPawn(const TChessboard&) { return 255; }
// Stand-in: the smallest span, so that no move counts as narrowing the region.
u8 GetBlackKingRegionSpan(const TChessboard&) { return 0; }
// Stand-in: a span above every real one.
u8 GetBlackKingRegionSpanAfterMove(TChessboard&, int, int) { return 255; }
