#include "search/movepreparation/WhiteFigureListRating.h"

// Stand-in: rates nothing yet (0, the rule then weighs only the opened lines).
int RateWhiteFiguresOnFieldList(TChessboard&, u8, const u8*, const u8*, bool) { return 0; }
