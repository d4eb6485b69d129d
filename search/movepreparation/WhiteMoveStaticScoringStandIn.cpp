#include "search/movepreparation/WhiteMoveStaticScoring.h"

// Stand-in: keeps the order it is given and drops nothing (the static position rules are not built yet).
u8 ScoreWhiteMovesStatically(TChessboard&, u8 count, TMove*) { return count; }
