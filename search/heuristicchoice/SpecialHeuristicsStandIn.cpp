// Stand-ins of the sea-snake services of the special heuristics, not
// built yet. Each one may only make the search slower, never change its answer.

#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/heuristicchoice/SeaSnakeAnalysis.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"
#include "search/nodes/FullMoveLists.h"

// Stand-in: every White move, nothing proved.
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove*, TMove* out)
{
    return {GenerateFullWhiteMoveList(board, out), 0};
}

// Neutral stand-ins for services of the special heuristics that the chess core calls. Each one
// never prunes: it answers "no pattern", "no change".


// Does not analyse the pattern yet: no sea snake, the empty record.
TSeaSnakeRecord AnalyseSeaSnake(TChessboard&, TSeaSnakeRecord& record, u8*, std::vector<TSeaSnakeRelocationEntry>&)
{
    record = EmptySeaSnakeRecord();
    return record;
}
