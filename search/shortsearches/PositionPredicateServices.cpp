// The forced-line classification of the choice of special heuristics.
#include "search/shortsearches/PositionPredicateServices.h"

#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

// Black, to move, has exactly one legal reply. A reply after which White can no longer mate is a
// defence like any other.
bool HasSingleLegalBlackReply(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, replies);
    int legal = 0;
    for (int i = 0; i < n && legal < 2; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove reply = replies[i];
        if (child.MakeBlackMove(&reply, false) != 0) ++legal;
    }
    return legal == 1;
}

} // namespace

// 1 is a line that goes on by force in one way only, 2 a position in which White can force Black in
// several ways.
i8 ClassifyForcedLinePosition(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    i8 forcing = 0;
    for (int i = 0; i < n && forcing < 2; ++i) {
        // A stop or skip leaves with what was counted; the choice only adds less.
        if (ShouldLeaveProbe(board)) return 0;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (child.MakeWhiteMove(&move) && HasSingleLegalBlackReply(child)) ++forcing;
    }
    return forcing;
}
