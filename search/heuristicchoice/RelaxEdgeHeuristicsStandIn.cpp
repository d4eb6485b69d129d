// Stand-ins of the relaxation steps of the edge heuristics: not built yet. Each drops SH_KEEPKINGONTHEEDGE
// where the real step would weaken or replace it, so that no pass is pruned more than under the real ladder.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/EdgeRelaxation.h"
#include "search/heuristicchoice/HeuristicParams.h"

namespace {

bool DropKeepKingOnTheEdge(TChessboard& board, i8& result)
{
    board.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
    board.HeurParams = ComputeHeurParams(board);
    result = board.Heur != 0 ? 1 : 0;
    return true;
}

}  // namespace

// Stand-in: drops the edge bit in place of the surrounded king.
bool RelaxEarlySurroundKeepKingOnTheEdge(TChessboard& board, i8& result)
{
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE) || !d.KeepKingOnTheEdgeStrict || !d.bKeepKingAllowExceptions || !d.bEdgeEarlySurround)
        return false;
    return DropKeepKingOnTheEdge(board, result);
}

// Stand-in: drops the strict edge bit at once instead of loosening it notch by notch.
bool RelaxStrictKeepKingOnTheEdge(TChessboard& board, bool, i8& result)
{
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE) || !board.PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict) return false;
    return DropKeepKingOnTheEdge(board, result);
}

// Stand-in: drops the edge bit without a replacement.
bool ReplaceKeepKingOnTheEdge(TChessboard& board, i8& result)
{
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE)) return false;
    return DropKeepKingOnTheEdge(board, result);
}
