#include "search/movepreparation/KingMoveListFilters.h"

// Stand-in: removes nothing.
u8 RemoveKingMovesNearField(TMove*, u8 count, i8, i8) { return count; }
