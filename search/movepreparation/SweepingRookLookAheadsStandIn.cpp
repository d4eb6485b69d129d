#include "search/movepreparation/SweepingRookLookAheads.h"

// Stand-in: collects no approach move.
u8 CollectBlackApproachMovesToField(const TChessboard&, u8, u8, TMove*, i8) { return 0; }
