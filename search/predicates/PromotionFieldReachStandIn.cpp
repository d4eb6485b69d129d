// Stand-ins of the promotion-square tests of black figures, not built yet. Their callers look deeper
// when they hold, so answering "yes" only costs time.
#include "search/predicates/PromotionGuards.h"

// Stand-in: does not look at the figure; says it may guard a promotion square.
bool CanBlackFigureGuardPromotionField(const TChessboard&, int) { return true; }
// Stand-in: does not look at the figure; says it may reach a promotion square.
bool CanBlackFigureReachPromotionField(const TChessboard&, int) { return true; }
