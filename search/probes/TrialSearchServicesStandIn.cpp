// Stand-ins of Black's mobility counts, not built yet. They only steer the depth of a trial search of the
// heuristic choice (the shallower choice), never a search's answer.

#include "search/probes/TrialSearchServices.h"

// Stand-in: counts every figure as escaping, so no trial takes the deepest setting on its account.
i8 CountBlackFiguresEscapingMateInOne(TChessboard&) { return 127; }

// Stand-in: reports a mobile figure.
bool HasMobileBlackFigure(TChessboard&) { return true; }

// Stand-in: reports a figure with a safe move, so no pawn structure counts as held by a bishop.
bool HasBlackFigureWithSafeMove(TChessboard&) { return true; }
