#include "search/SpecialHeuristicTest.h"

// Stand-in: the heuristics are never found broken here (the node's own tests still apply them).
i8 CheckSpecialHeuristics(TChessboard&, u8) { return 0; }
