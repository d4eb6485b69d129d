#include "search/forcedmate/FindForcedMateRoots.h"

// Stand-in: the pass roots with the moves log run no FindForcedMate pass yet and prove nothing (the move
// stays open for the exact last pass).
template <int ThreatLevel, int HeuristicsGroup, bool LogMoves>
bool FindForcedMateRoot(TChessboard&, i16)
{
    return false;
}

#define KV_FFM_LOGGING_ROOTS_OF_LEVEL(level)                             \
    template bool FindForcedMateRoot<level, 1, true>(TChessboard&, i16); \
    template bool FindForcedMateRoot<level, 0, true>(TChessboard&, i16); \
    template bool FindForcedMateRoot<level, 255, true>(TChessboard&, i16);

KV_FFM_LOGGING_ROOTS_OF_LEVEL(0)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(1)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(2)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(3)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(4)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(5)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(6)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(7)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(8)
KV_FFM_LOGGING_ROOTS_OF_LEVEL(9)
