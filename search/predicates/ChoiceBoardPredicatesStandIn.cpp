// Stand-ins of board predicates of the choice of special heuristics: not built yet. Each answers so that
// the choice adds no heuristic because of it (the passes are only less pruned).
#include "search/predicates/ChoiceBoardPredicates.h"

// Stand-in: not open on one side only (the edge rule off the edge line is not chosen).
u8 IsBlackKingOpenOnOneSideOnly(TChessboard&) { return 0; }
// Stand-in: not crowded.
u8 IsBlackKingAreaCrowded(TChessboard&, u8) { return 0; }
// Stand-in: no such move found (the strict edge rule is not chosen on it).
bool TestWhiteMoveWithForcedBlackCheck(TChessboard&) { return false; }
// Stand-in: never qualifies (no late SH_SAVEQUEEN/ROOK).
u8 QualifiesForBishopSaveRule(TChessboard&) { return 0; }
// Stand-ins: add nothing.
u8 AddAllBlackFiguresToUnblockList(TChessboard&) { return 0; }
u8 AddAllBlackPawnsToUnblockList(TChessboard&) { return 0; }
