// Temporary: the analysis root of the defence modes as the plain search of each legal reply (mode 0), every
// refuted reply reported; no defence statistics, no quicker-mate probes. Replaced by the real loops.
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FindMate.h"
#include "search/probes/ProbeCopies.h"
#include "search/replyfilters/DefenceReplyReport.h"

namespace {

template <bool LogMoves>
TSearchResult DefenceRootStandIn(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    int legal = 0;
    bool refuted = false, open = false;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        ++legal;
        TSearchResult r = made < 0 ? (TSearchResult)SR_NOMATE : FindMate<SM_SOLVE, LogMoves>(child, true);
        if (board.Problem && board.Problem->SolveState.GetState() != 0) return SR_NOMATE;
        if (r == SR_NOMATE) {
            refuted = true;
            TMove plain = moves[i];
            plain.SortKey = 0;
            ReportDefenceReply(board, plain);
        } else if (r < 0) {
            open = true;
        }
    }
    if (legal == 0) return board.BlackKingChecker >= 0 ? SR_MATE : SR_NOMATE;
    if (refuted) return SR_NOMATE;
    return open ? SR_DOUBTFUL : SR_MATE;
}

}  // namespace

template <>
TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, false>(TChessboard& board)
{
    return DefenceRootStandIn<false>(board);
}
template <>
TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, true>(TChessboard& board)
{
    return DefenceRootStandIn<true>(board);
}
