// Stand-in: assumes Black can always reach the square (callers then list no move as safe).
#include "search/CandidateEvaluatorLookAheads.h"

bool CanBlackReachFieldWithFigureRemoved(const TChessboard&, int, int, int) { return true; }
