// The queen-line search of the deeper levels of the best-defence analysis: the triangulation re-search
// over the mode-2 searches.
#include "search/quickermate/DefenceQueenLine.h"

#include "search/probes/QueenLineSearchBody.h"

u8 TryQueenLineSearchInDefenceAnalysis(TChessboard& board)
{
    return RunQueenLineSearch<SM_DEFENCE>(board, nullptr) ? 1 : 0;
}
