#include "search/predicates/RegisterReductionPawns.h"

// Stand-in: never gives a line up, so the reduction sections prune nothing by it.
bool TestBlackPawnsForRegisterReduction(TChessboard&) { return false; }
