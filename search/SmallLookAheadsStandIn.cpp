// Stand-ins: no forcing moves collected and no only defence found yet (callers then try nothing).
#include "search/SmallLookAheads.h"

u8 CollectForcingWhiteMoves(TChessboard&, u8, TMove*) { return 0; }
bool FindOnlyBlackDefenceDeep(TChessboard&, TMove*) { return false; }
