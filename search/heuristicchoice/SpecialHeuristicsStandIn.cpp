// Stand-ins of the sea-snake services of the special heuristics, not
// built yet. Each one may only make the search slower, never change its answer.

#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"
#include "search/nodes/FullMoveLists.h"

// Stand-in: every White move, nothing proved.
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove*, TMove* out)
{
    return {GenerateFullWhiteMoveList(board, out), 0};
}
