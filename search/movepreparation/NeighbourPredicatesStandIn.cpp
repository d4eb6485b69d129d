// Stand-ins of move-preparation predicates built elsewhere at the same time. Each only steers the
// order of White's moves, so a neutral answer may make the search slower but never changes its proof.
#include "search/movepreparation/NeighbourPredicates.h"

// Stand-in: finds no attacker.
bool FindWhiteAttackerOfFieldDiagonalsFirst(const TChessboard&, i8, i8, u8*) { return false; }
// Stand-in: finds no held square.
bool HasWhiteControlledFieldInArea(const TChessboard&, u8, const void*, i8, i8) { return false; }
// Stand-in: finds no approach move.
u8 CollectBlackApproachMovesToField(const TChessboard&, u8, u8, TMove*, i8) { return 0; }
