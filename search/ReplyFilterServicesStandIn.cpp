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
// Stand-in: no reach into the white king's zone is detected.
bool DoesBlackFigureReachWhiteKingZone(const TChessboard&, int) { return false; }
// Stand-in: no knight fork is detected.
bool CanBlackKnightForkKingAndField(const TChessboard&, int) { return false; }
// Stand-in: no pin by Black's last move is detected.
bool DoesLastBlackMovePinWhiteFigure(const TChessboard&) { return false; }
// Stand-in: no attack on a white officer is detected.
bool DoesBlackFigureAttackWhiteNonPawnFigure(const TChessboard&, int) { return false; }
// Stand-in: no white queen or rook is watched.
u8 GetWhiteQueenOrRookField(const TChessboard&) { return NoSquare; }
// Stand-in: reports no threat.
u8 ClassifyBlackThreatAgainstField(const TChessboard&, int, u8) { return 1; }
// Stand-in: leaves the order as sorted.
void DemoteMovesBesideWhiteKingOnEdge(const TChessboard&, TMove*, u8) {}
