#include "search/ReplyFilterServices.h"

// Stand-in: runs no special-heuristics test on a reply (no verdict, no exception).
template <bool LogMoves>
int CheckSpecialHeuristics(TChessboard&, const TMove&)
{
    return 0;
}
template int CheckSpecialHeuristics<false>(TChessboard&, const TMove&);
template int CheckSpecialHeuristics<true>(TChessboard&, const TMove&);

// Stand-in: assumes White has a safe move, so no rule scores the reply for it.
bool ProbeWhiteMovesWithShortSearch(TChessboard&, u8, u8) { return true; }
// Stand-in: assumes White has a quiet safe move, so no rule scores the reply for it.
bool SearchWhiteMovesWithBlackPassingLegal(TChessboard&, u8, u8) { return true; }
// Stand-in: reports no threat.
u8 ClassifyBlackThreatAgainstField(const TChessboard&, int, u8) { return 1; }
