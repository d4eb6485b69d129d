#include "search/heuristicchoice/CandidateFieldSet.h"

// Stand-in: accepts no position.
bool AnalyseCandidateFieldSet(TChessboard&, TSeaSnakeRecord&, TFigureTrapLists&) { return false; }
