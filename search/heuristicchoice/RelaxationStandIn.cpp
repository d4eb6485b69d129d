// Stand-ins of the relaxation of the special heuristics between passes: not built yet.
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"

// Stand-in: with no heuristics chosen there is no relaxation step to count.
void FinishPassAndRelaxHeuristics(TChessboard&, TRelaxationCounts& counts, bool) { counts = TRelaxationCounts{}; }

// Stand-in: relaxes everything at once: no heuristic is left (Heur and HeurParams 0), so the final pass
// follows and is exact.
i8 TryRelaxSpecialHeuristics(TChessboard& board)
{
    board.Heur = 0;
    board.HeurParams = 0;
    return 0;
}
