#include "search/probes/KingWalkMaps.h"

// Stand-in: no strict walk is known (callers fall back to their own walk).
u8 GetStrictWhiteKingWalkStep(const TChessboard&) { return NoSquare; }
// Stand-in: lists no black move (no square is barred for a move that could come to attack it).
u8 ListBlackMovesAttackingField(const TChessboard&, int, int, TMove*) { return 0; }
// Stand-in: finds no walk.
bool SearchWhiteKingWalk(TChessboard&, u8, u8*, u8, u8, u8*, u8*) { return false; }
