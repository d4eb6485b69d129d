// The move-set services of the solve driver that need no special-heuristic machinery.
#include "search/boardtests/SolveDriverServices.h"

#include "core/MoveText.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/shortsearches/HeuristicParams.h"

u8 RemoveListedMoves(u8 count, TMove* moves, const TKeyMoveList& list)
{
    u8 kept = 0;
    for (int i = 0; i < count; ++i)
        if (!list.Contains(moves[i])) moves[kept++] = moves[i];
    return kept;
}

void ClearKeyWhiteFigureAndFindForcedMateHeuristics(TChessboard& board)
{
    // HeurParams is recomputed only when a bit goes: a board without either keeps its parameters as set.
    for (u32 bit : {(u32)SH_KEYWHITEFIGURE, (u32)SH_FINDFORCEDMATE}) {
        if (!(board.Heur & bit)) continue;
        board.Heur &= ~bit;
        board.HeurParams = ComputeHeurParams(board);
    }
}

bool IsMoveInProblemMoveSet(const TChessboard& board, const TMove& move)
{
    const TProblemContext* problem = board.Problem;
    if (!problem || problem->ListedFirstMoves.empty()) return true;
    return problem->ListedFirstMoves.count(FirstMoveKey(move)) != 0;
}
