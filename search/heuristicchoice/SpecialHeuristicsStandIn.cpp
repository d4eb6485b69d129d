// Stand-ins of the choice and relaxation of the special heuristics and of their services, not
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

// Stand-in: allows no triangle moves, so the node searches every White move.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard&, TMove*) { return 0; }

// Stand-in: every White move, nothing proved.
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove*, TMove* out)
{
    return {GenerateFullWhiteMoveList(board, out), 0};
}

// Stand-in: only chooses the heuristics (see RunSpecialHeuristicsChoiceSteps), leaves the root's node
// flags as they are and keeps the moves as they are.
u8 SolvePosition(TChessboard& board, u8 count, TMove*, u8& provedCount)
{
    board.Heur = 0;
    board.HeurParams = 0;
    ChooseSpecialHeuristics(board, count);
    provedCount = 0;
    return count;
}

// Stand-in of the choice's steps: chooses no heuristic (a problem that requires some is then reported as
// such by the solve drivers; a forced set, with the required ones, replaces the choice) and no node flags.
u16 RunSpecialHeuristicsChoiceSteps(TChessboard& board, TSpecialHeuristicsChoice&)
{
    board.Heur = 0;
    return 0;
}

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

// Neutral stand-ins for services of the special heuristics that the chess core calls. Each one
// never prunes: it answers "no pattern", "no change".


// Does not analyse the pattern yet: no sea snake, the empty record.
TSeaSnakeRecord AnalyseSeaSnake(TChessboard&, TSeaSnakeRecord& record, u8*, std::vector<TSeaSnakeRelocationEntry>&)
{
    record = EmptySeaSnakeRecord();
    return record;
}
