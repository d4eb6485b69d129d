#include "search/MateInThreeCandidates.h"
#include "search/ShortMateSearches.h"

// Stand-in: no candidate selection yet; the plain fixed-depth search over all of White's moves.
bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board) { return HasWhiteMateInThree(board); }
