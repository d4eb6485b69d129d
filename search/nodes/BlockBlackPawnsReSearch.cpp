// The re-search of long mates in the queen-triangulation pattern of the ordinary search (the procedure
// is shared with the defence analysis: search/nodes/QueenLineSearchBody.h).
#include "search/nodes/BlockBlackPawnsReSearch.h"

#include "search/nodes/QueenLineSearchBody.h"

bool TrySearchWithBlockBlackPawnsLevel(TChessboard& B, TMove* keyMove)
{
    return RunQueenLineSearch<SM_SOLVE>(B, keyMove);
}
