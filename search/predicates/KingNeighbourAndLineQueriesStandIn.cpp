#include "search/predicates/KingNeighbourAndLineQueries.h"

// Stand-in: finds no free promotion field, so the promotion-field rules of the static scoring stay idle.
u8 FindFreePromotionField(const TChessboard&) { return 255; }
// Stand-in: finds no pawn to blockade, so the lone queen's blockade rules stay idle.
u8 FindBlackPawnToBlockade(const TChessboard&) { return 255; }
// Stand-in: measures no walk (255), the value the static scoring also uses near the leaves.
u8 GetBlackKingWalkGapToWhiteKing(const TChessboard&) { return 255; }
// Stand-in: never finds the promotion winning with the figure lifted.
bool HasWhiteWinningPromotionWithoutFigure(const TChessboard&, int) { return false; }
