#include "search/DefenderReplyFilters.h"
#include "search/LegalityFilters.h"

// Stand-in: keeps exactly the legal replies in generation order and never gives a verdict.
template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderReplies(TChessboard& board, u8 count, TMove* replies)
{
    return KeepLegalBlackMoves(board, replies, count);
}

template int FilterAndOrderDefenderReplies<0, true, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<0, true, true>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<2, false, false>(TChessboard&, u8, TMove*);
