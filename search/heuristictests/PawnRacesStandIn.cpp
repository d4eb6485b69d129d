#include "search/heuristictests/PawnRaces.h"

// Stand-in: without a white pawn there is no race; with one, every race counts as won, so the kings-near
// rule never prunes by it.
bool CanWhiteReachPromotionAgainstBareKing(TChessboard& board) { return board.WhitePawns != 0; }
