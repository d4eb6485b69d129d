// Stand-in of a second-level predicate not built yet. It may only make the search slower, never change
// its answer.
#include "search/probes/RecordedPositionMoves.h"

// Stand-in: suggests no move, so the node prepares its moves as it would without the records.
bool FindWhiteMoveTowardsRecordedPosition(TChessboard&, const TChessboard&, const u8*, u8, std::set<u32>&) { return false; }
