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
    // The set is the one the sea-snake analysis leaves in the problem: the White first moves after which
    // its pattern applies (the root detection and the heuristics dialog fill it; the island path search
    // reads the same set to tell a look-ahead from a root analysis). The drivers leave every other first
    // move open for a later pass, so only the sea-snake pass is narrowed.
    const TProblemContext* problem = board.Problem;
    if (!problem || problem->SeaSnakeOnlyAfterMoves.empty()) return true;
    const u32 key = FirstMoveKey(move);
    for (const TMove& listed : problem->SeaSnakeOnlyAfterMoves)
        if (FirstMoveKey(listed) == key) return true;
    return false;
}
