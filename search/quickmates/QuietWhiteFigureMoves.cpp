/*
 * Makes the moves of White's officers one at a time on a snapshot and has Black's replies to each
 * probed with forced-mate finding switched off; the first move that leaves no reply passing the
 * probe settles the answer.
 */
#include "search/quickmates/QuietWhiteFigureMoves.h"

#include "core/PlyStack.h"
#include "search/searchstate/HeuristicsScope.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/quickmates/SafeBlackMoves.h"
#include "search/shortsearches/PositionPredicateServices.h"

namespace {

bool IsWhiteOfficer(u8 code)
{
    return code == WBISHOP || code == WROOK || code == WQUEEN || code == WKNIGHT;
}

} // namespace

u8 HasBlackReplyFailingTests(TChessboard& board)
{
    if (!(board.Heur & SH_FINDFORCEDMATE)) return HasBlackReplyPassingProbe(board) ? 1 : 0;
    // Must precede the two assignments below, since it holds the caller's values and puts them
    // back on return.
    THeuristicsScope kept(board);
    board.Heur &= ~(u32)SH_FINDFORCEDMATE;
    board.HeurParams = ComputeHeurParams(board);
    return HasBlackReplyPassingProbe(board) ? 1 : 0;
}

u8 HasWhiteFigureMoveWithoutFailingReply(TChessboard& board)
{
    if (!board.PlyStack) return 0;
    // With -1 no square matches, so no officer is left out.
    const int pinning = (board.Heur & SH_KEYWHITEFIGURE) ? FindPinByKeyWhiteFigure(board).Square : -1;
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteOfficer(board.Fields[sq]) || sq == pinning) continue;
        const u8 count = board.GenerateWhiteFigureMoves(sq, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(&move)) continue;
            // A position where Black has no legal reply, mate or stalemate, also gives 0 and
            // counts as success.
            if (HasBlackReplyFailingTests(child) == 0) return 1;
        }
    }
    return 0;
}
