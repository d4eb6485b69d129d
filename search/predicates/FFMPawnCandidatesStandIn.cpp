// Stand-ins: the pawn candidate builders append no move yet.
#include "search/predicates/FFMPawnCandidates.h"

u8 AppendWhiteSeventhRankPawnCandidates(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendWhiteSixthRankPawnCandidates(TChessboard&, u8 count, TMove*) { return count; }
