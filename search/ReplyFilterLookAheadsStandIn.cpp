// Stand-in: assumes Black may have such a check (callers then take no shortcut).
#include "search/ReplyFilterLookAheads.h"

u8 CountBlackChecksNotAnsweredByCapture(TChessboard&, u8) { return 1; }
