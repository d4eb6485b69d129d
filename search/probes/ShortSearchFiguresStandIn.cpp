// Stand-in: no short search is run yet, so no figure is added (the list keeps what the caller put in).
#include "search/probes/ShortSearchFigures.h"

u8 AddWhiteFiguresPassingShortSearch(TChessboard&, TFieldList<23>& list) { return list.Count; }
