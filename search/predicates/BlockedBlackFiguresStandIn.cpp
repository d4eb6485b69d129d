#include "search/predicates/BlockedBlackFigures.h"

// Stand-in: finds no blocked figure (nothing is armed on its word).
u8 FindBlockedBlackFigures(TChessboard&, u8*, u8) { return 0; }
