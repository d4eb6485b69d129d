// Stand-in of the guard test of the blocked-figure analysis, not built yet. It only makes the analysis
// list fewer figures for SH_DONTLETFIGUREUNBLOCK, never a search's answer.

#include "search/probes/BlockedFigureServices.h"

// Stand-in: no figure counts as guarded.
bool IsGuardedByBlockedFigure(const TChessboard&, int, const u8*) { return false; }

// Stand-in: reports two or more escapes, so no quiet threat counts as forcing.
u8 CountBlackEscapesFromQuietMateThreat(TChessboard&, TMove&) { return 0; }
