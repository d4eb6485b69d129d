// The one search routine that the global register's readers call beyond the files that kvfuzzreaders
// compiles: the blockade test, which reaches far into the position tests. The fuzz programs read data
// files, not positions, so here it answers "no blockade" (custom blockade types are then never
// recognised, as when the search is not linked).
#include "search/probes/BlockadeTests.h"

bool IsBlockadeWithoutWhiteQueen(const TChessboard&, int) { return false; }
