#include "search/movepreparation/KingWalkSteps.h"

// Stand-in: no step counts as coming back (no candidate step is pruned).
bool IsSquareNearEarlierPathSquare(const u8*, int, int) { return false; }
