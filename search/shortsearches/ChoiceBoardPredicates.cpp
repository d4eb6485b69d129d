#include "search/shortsearches/ChoiceBoardPredicates.h"

#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

// Black, to move on `board`, has a legal reply and each one checks the white king. A reply after which
// White can no longer mate is a defence that needs no check.
bool AreAllBlackRepliesChecks(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, replies);
    bool anyLegal = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove reply = replies[i];
        const i8 made = child.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0 || child.WhiteKingChecker < 0) return false;
        anyLegal = true;
    }
    return anyLegal;
}

} // namespace

bool TestWhiteMoveWithForcedBlackCheck(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        // A stop or skip leaves with no such move found, which only leaves the edge rule open.
        if (ShouldLeaveProbe(board)) return false;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (AreAllBlackRepliesChecks(child)) return true;
    }
    return false;
}
