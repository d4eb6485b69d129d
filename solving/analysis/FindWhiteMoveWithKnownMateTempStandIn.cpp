#include "solving/analysis/GuiMateChecks.h"

// Stand-in: finds no White move with a known mate, so the callers take the position as not answered.
TMove FindWhiteMoveWithKnownMate(TChessboard&, u16) { return TMove{0, 0, 0, 0}; }
