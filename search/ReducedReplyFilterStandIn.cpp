#include "search/LegalityFilters.h"
#include "search/ReducedReplyFilter.h"

// Stand-in: keeps exactly the legal replies in generation order and never cuts the node.
int FilterAndOrderReducedReplies(TChessboard& board, u8 count, TMove* replies)
{
    return KeepLegalBlackMoves(board, replies, count);
}
