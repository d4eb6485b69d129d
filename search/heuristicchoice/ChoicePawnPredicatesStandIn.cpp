// Stand-in: counts no white pawn on the 7th rank (the choice only records the count).
#include "search/heuristicchoice/ChoicePawnPredicates.h"

u8 CountWhitePawnsOnSeventhRank(const TChessboard&) { return 0; }
