#include "search/heuristictests/PromotionFieldGuards.h"

// Stand-in: no black move is credited with giving up a promotion square's guard.
bool DoesBlackMoveAbandonPromotionField(const TChessboard&, const TMove&, u8) { return false; }
