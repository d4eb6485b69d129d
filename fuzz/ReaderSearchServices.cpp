// The search routines that the readers call beyond the files that kvfuzzreaders compiles, each of which
// reaches far into the position tests:
// - the blockade test of the global register's readers. The fuzz programs read data files, not positions, so
//   here it answers "no blockade" (custom blockade types are then never recognised, as when the search is not
//   linked);
// - the stalemate test of the moves list's marks, which a move made from pasted text records for its cell.
//   Here it answers "not stalemated": the mark is shown text only, never read back.
#include "search/boardtests/BlockadeTests.h"
#include "search/boardtests/StalemateTests.h"

bool IsBlockadeWithoutWhiteQueen(const TChessboard&, int) { return false; }
bool IsBlackStalemated(const TChessboard&) { return false; }
