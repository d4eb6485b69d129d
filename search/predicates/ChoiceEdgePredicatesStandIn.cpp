// Stand-ins of position tests of the choice of the edge heuristics: each answers "pattern not found", which
// only leaves the choice's edge rules as the other tests set them (no corner trial, no surround by reach).
#include "search/predicates/ChoiceEdgePredicates.h"

// Not built yet: no figure is found to reach the king's neighbourhood.
bool CanWhiteFigureReachBlackKingNeighbour(const TChessboard&, u8) { return false; }
// Not built yet: the lone mobile rook or queen is never recognised.
bool IsRookOrQueenOnlyMobileBlackUnit(TChessboard&) { return false; }
// Not built yet: the corner's diagonal field never counts as free.
bool IsCornerDiagonalFieldFreeForBlackKing(const TChessboard&) { return false; }
