#include "search/MoveLevelHeuristicTests.h"

// Stand-in: sets no move aside.
bool PassesMoveLevelHeuristicTests(const TChessboard&, TChessboard&, u32*) { return true; }
