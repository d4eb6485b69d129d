// Stand-in: assumes the figure has an escape (true), so no caller draws a verdict from it yet.
#include "search/BlackEscapeProbes.h"

bool HasBlackFigureOnFieldMoveAvoidingMateInOne(TChessboard&, int) { return true; }
