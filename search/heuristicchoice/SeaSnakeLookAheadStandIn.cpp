// Stand-ins of the sea-snake look-ahead of the choice, not built yet: they find no pattern, so the choice
// keeps every heuristic it would keep without a sea snake.
#include "search/heuristicchoice/SeaSnakeAnalysis.h"

// Stand-in: no pattern after any White move.
u8 FindSeaSnakeAfterWhiteMove(TChessboard&, u8, TMove*) { return 0; }
// Stand-in: no pattern after a forced reply.
u8 FindSeaSnakeAfterForcedReply(TChessboard&) { return 0; }
