// Stand-ins: no reply node, keying or target-move verdict yet (the searches find fewer wins, never a wrong one).
#include "search/QueenRookLookAheads.h"

bool DoAllBlackRepliesLoseWithinDepth(TChessboard&, u16) { return false; }
u8 KeyWhiteMovesByMateCheckAndRookCapture(TChessboard&, TMove*, u8 count) { return count; }
bool DoAllRepliesToTargetMoveAllowShortMate(TChessboard&) { return false; }
