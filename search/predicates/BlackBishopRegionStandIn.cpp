// Stand-in of the closed region of a black bishop: not built yet.
#include "search/predicates/BlackBishopRegion.h"

// Stand-in: finds no closed region, so the one-colour simplification with a separated bishop is not chosen.
bool ExploreBlackBishopRegion(TChessboard&, int, int, u8*, u8, TFieldList<23>&, TFieldList<64>&) { return false; }
