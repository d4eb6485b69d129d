// Stand-in: every reply counts as a refutation and the replies keep their order (no verdict, no cut).
#include "search/BlackReplyRefutation.h"

bool IsBlackReplyRefutation(TChessboard&) { return true; }
u8 ScoreAndSortBlackReplies(TChessboard&, u8 count, TMove*) { return count; }
