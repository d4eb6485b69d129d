#include "search/ReplyFilterLookAheads.h"

// Stand-in: looks at no check yet and answers that one goes unanswered, so no king step is credited.
u8 CountBlackChecksNotAnsweredByCapture(TChessboard&, bool) { return 1; }
