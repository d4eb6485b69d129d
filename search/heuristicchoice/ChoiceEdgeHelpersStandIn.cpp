// Stand-ins of king-zone counts of the choice: each answers so that the edge steps reading it add no
// heuristic and change none (the surrounded-king analysis is skipped, the extended-edge rules stay off).
#include "search/heuristicchoice/ChoiceEdgeHelpers.h"

// Not counted yet: two guarding rooks make the surrounded-king analysis stand aside.
u8 CountBlackRooksGuardingWhiteKingNeighbours(const TChessboard&) { return 2; }
// Not counted yet: no neighbour found on a rook line.
u8 CountBlackKingNeighboursOnWhiteRookLines(const TChessboard&) { return 0; }
// Not counted yet: no pawn found next to the king.
u8 CountBlackPawnsNextToBlackKing(const TChessboard&) { return 0; }
