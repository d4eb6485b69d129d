// Stand-in of the root analysis of a position: not built yet beyond the choice of heuristics.
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"

// Stand-in: only chooses the heuristics, leaves the root's node flags as they are and keeps the moves as
// they are.
u8 SolvePosition(TChessboard& board, u8 count, TMove*, u8& provedCount)
{
    board.Heur = 0;
    board.HeurParams = 0;
    QuietMoveMap quiet;
    ChooseSpecialHeuristics(board, count, quiet);
    provedCount = 0;
    return count;
}
