#include "search/BlockBlackPawnsReSearch.h"

// Stand-in: proves nothing, so its callers search as usual.
bool TrySearchWithBlockBlackPawnsLevel(TChessboard&, TMove*) { return false; }
