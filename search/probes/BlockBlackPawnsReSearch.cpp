// The re-search of long mates in the queen-triangulation pattern of the ordinary search (the procedure
// is shared with the defence analysis: search/probes/QueenLineSearchBody.h).
#include "search/probes/BlockBlackPawnsReSearch.h"

#include "search/probes/QueenLineSearchBody.h"

bool TrySearchWithBlockBlackPawnsLevel(TChessboard& B, TMove* keyMove)
{
    return RunQueenLineSearch<SM_SOLVE>(B, keyMove);
}
