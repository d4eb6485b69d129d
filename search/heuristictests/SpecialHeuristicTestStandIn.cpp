// Stand-ins of the position tests of the special heuristics that are not built yet. Each one may
// only make the search slower, never change its answer.

#include "search/heuristictests/MateInThreeCandidates.h"
#include "search/heuristictests/PositionTestPredicates.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/nodes/MateInTwo.h"
#include "search/nodes/ShortMateSearches.h"

// Stand-in: finds no heuristic broken yet (callers then only search more; with no heuristic active the
// test has nothing to reject anyway).
template <bool LogMoves>
i8 CheckSpecialHeuristics(TChessboard&, int)
{
    return 0;
}

template i8 CheckSpecialHeuristics<false>(TChessboard&, int);
template i8 CheckSpecialHeuristics<true>(TChessboard&, int);

// Stand-in: no candidate selection yet; the plain fixed-depth search over all of White's moves.
bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board) { return HasWhiteMateInThree(board); }

