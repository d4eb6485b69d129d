// Stand-in: rejects no position yet (callers then only search more).
#include "search/SpecialHeuristicsCheck.h"

template <bool Verbose>
u8 CheckSpecialHeuristics(TChessboard&, int)
{
    return 0;
}

template u8 CheckSpecialHeuristics<false>(TChessboard&, int);
template u8 CheckSpecialHeuristics<true>(TChessboard&, int);
