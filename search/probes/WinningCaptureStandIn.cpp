#include "search/probes/WinningCapture.h"

// Stand-in: finds no winning capture.
bool FindWinningWhiteCapture(TChessboard&, TMove*) { return false; }
// Stand-in: the king finds no safe step (it stays in check).
bool StepWhiteKingToSafeField(TChessboard&) { return false; }
