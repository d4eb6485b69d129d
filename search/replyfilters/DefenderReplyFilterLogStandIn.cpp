#include "search/replyfilters/DefenderReplyFilters.h"

// Stand-in: the moves-log twin of the filter without the heuristics test filters as its plain twin and
// writes no log lines yet.
template <>
int FilterAndOrderDefenderReplies<0, false, true>(TChessboard& board, u8 count, TMove* replies)
{
    return FilterAndOrderDefenderReplies<0, false, false>(board, count, replies);
}
