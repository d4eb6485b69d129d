#include "search/WhiteMovePreparation.h"

// Stand-in: keeps the generator order, drops nothing and proves nothing.
u8 PrepareWhiteMoveList(TChessboard&, u8 count, TMove*, i32* provedCount, u8* schedulerHint, bool, u8* retryRequest)
{
    if (provedCount) *provedCount = 0;
    if (schedulerHint) *schedulerHint = 0;
    if (retryRequest) *retryRequest = 0;
    return count;
}
