// Stand-ins of choice helpers not built yet. Each answers so that the choice adds no heuristic.
#include "search/heuristicchoice/ChoiceHelpers.h"

// Stand-in: never reports the strict edge rule with exceptions, so no step narrows the edge rules on it.
bool IsKeepKingAlmostStrict(const TChessboard&) { return false; }
// Stand-in: leaves the watched list as it is.
void RemoveRecordFiguresFromUnblockList(TChessboard&, const TSeaSnakeRecord*) {}
