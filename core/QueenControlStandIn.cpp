// Stand-in of the queen's room count, not built yet. Its readers only decide whether a queen counts as
// locked in for a heuristic; the stand-in never calls it so.

#include "core/QueenControl.h"

// Stand-in: every direction counts, so no queen is called locked in on its account.
u8 CountQueenControlledFieldsAroundField(const TChessboard&, int) { return 8; }
