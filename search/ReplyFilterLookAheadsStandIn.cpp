// Stand-in: reports a dangerous black check as possible (1), so no caller draws a verdict from it yet.
#include "search/ReplyFilterLookAheads.h"

u8 CountBlackChecksNotAnsweredByCapture(TChessboard&, bool) { return 1; }
