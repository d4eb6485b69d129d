// Stand-in of the black pawn box pattern: not built yet.
#include "search/movepreparation/BlackPawnBoxPattern.h"

// Stand-in: never the pattern (the strict edge rule is not chosen on it).
u8 IsBlackPawnBoxPattern(TChessboard&) { return 0; }
