#include "search/forcedmate/FindForcedMateStep.h"

// Stand-in: the level-2 entry steps that the roots of levels 7 to 9 run on their own board search nothing
// yet and prove no mate.
template <>
bool FindForcedMateThreadLevel<2, 1, false, true, false, -11>(TChessboard&, u16)
{
    return false;
}
template <>
bool FindForcedMateThreadLevel<2, 0, false, true, false, -11>(TChessboard&, u16)
{
    return false;
}
template <>
bool FindForcedMateThreadLevel<2, 255, false, true, false, -11>(TChessboard&, u16)
{
    return false;
}
