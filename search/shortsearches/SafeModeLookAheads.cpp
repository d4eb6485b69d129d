#include "search/shortsearches/SafeModeLookAheads.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"

bool HasWhiteMateInTwoIgnoringChecks(TChessboard& board)
{
    // A White move and Black's reply are made two slots down the ply stack: with fewer than two plies left
    // the reply's slot index would wrap below zero. No mate in two is looked at then, and none is claimed.
    if (board.PliesLeft < 2) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 all = GenerateFullBlackMoveList(child, replies);
        const u8 legal = KeepLegalBlackMoves(child, replies, all);
        if (legal == 0) {
            if (child.BlackKingChecker >= 0) return true;
            continue;
        }
        bool refuted = false;
        for (int j = 0; j < legal && !refuted; ++j) {
            TChessboard& grandchild = CopyIntoChildSlot(child);
            TMove reply = replies[j];
            const i8 r = grandchild.MakeBlackMove(&reply, false);
            if (r < 0) refuted = true;
            else if (r == 1 && grandchild.WhiteKingChecker < 0 && !(grandchild.PliesLeft >= 1 && grandchild.HasWhiteMateInOne())) refuted = true;
        }
        if (!refuted) return true;
    }
    return false;
}
