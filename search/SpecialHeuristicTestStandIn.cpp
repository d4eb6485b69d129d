#include "search/SpecialHeuristicTest.h"

// Stand-in: finds no heuristic broken yet (callers then only search more; with no heuristic active the
// test has nothing to reject anyway).
template <bool LogMoves>
i8 CheckSpecialHeuristics(TChessboard&, int)
{
    return 0;
}

template i8 CheckSpecialHeuristics<false>(TChessboard&, int);
template i8 CheckSpecialHeuristics<true>(TChessboard&, int);
