// Stand-ins of the leaf tests the quick mate tests ask that are not built yet.
#include "search/predicates/LastMoveTests.h"

// Stand-in: never reports a capturable checker, so the quick mate tests only try fewer second moves.
bool CanWhiteCaptureCheckingFigure(TChessboard&) { return false; }
