#include "search/ReplyFilterServices.h"

// Stand-in: assumes White has a safe move, so no rule scores the reply for it.
bool ProbeWhiteMovesWithShortSearch(TChessboard&, u8, u8) { return true; }
// Stand-in: assumes White has a quiet safe move, so no rule scores the reply for it.
bool SearchWhiteMovesWithBlackPassingLegal(TChessboard&, u8, u8) { return true; }
// Stand-in: reports no threat.
u8 ClassifyBlackThreatAgainstField(const TChessboard&, int, u8) { return 1; }
