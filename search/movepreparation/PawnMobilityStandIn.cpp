#include "search/movepreparation/PawnMobility.h"

// Stand-in: finds no advanceable black pawn (no pawn play is credited to Black).
u8 FindAdvanceableBlackPawn(const TChessboard&) { return NoSquare; }
