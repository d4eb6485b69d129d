// Stand-in: calls no figure dominated yet (the square-by-square domination tests come later).
#include "search/BlackPawnDomination.h"

bool IsWhiteBishopDominatedByBlackPawns(const TChessboard&, int) { return false; }
bool IsWhiteRookDominatedByBlackPawns(const TChessboard&, int) { return false; }
bool IsWhiteQueenDominatedByBlackPawns(const TChessboard&, int) { return false; }
bool IsWhiteKnightDominatedByBlackPawns(const TChessboard&, int) { return false; }
