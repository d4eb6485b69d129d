#include "search/predicates/RookAgainstMinorPair.h"

// Stand-in: never finds the rook's defence, so the material test does not prune by it.
bool TestBlackRookAgainstMinorPair(const TChessboard&) { return false; }
