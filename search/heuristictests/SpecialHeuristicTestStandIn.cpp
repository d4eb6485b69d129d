// Stand-ins of the position tests of the special heuristics that are not built yet. Each one may
// only make the search slower, never change its answer.

#include "search/heuristictests/MateInThreeCandidates.h"
#include "search/heuristictests/PositionTestPredicates.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/heuristictests/RegisterBackedMates.h"
#include "search/nodes/MateInTwo.h"
#include "search/nodes/ShortMateSearches.h"

// Stand-in: no candidate selection yet; the plain fixed-depth search over all of White's moves.
bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board) { return HasWhiteMateInThree(board); }

