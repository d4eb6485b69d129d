#include "search/heuristictests/WhiteMajorFileControl.h"

// Stand-in: answers that the figure takes control, so the fence patterns that ask it lower the rating
// (set fewer positions aside).
bool CanWhiteMajorControlFileNearBlackKing(const TChessboard&, int, int, int) { return true; }
// Stand-in: as above for the rank.
bool CanWhiteMajorControlRankNearBlackKing(const TChessboard&, int, int, int) { return true; }
