// Stand-in: finds no listed figure next to the square yet.
#include "search/UnblockListTests.h"

bool IsFieldNextToListedFigure(const TChessboard&, int) { return false; }
