/*
 * Looks for a white mate in one by trying each generated move on a child board and testing whether
 * Black has a legal reply. The first mating move is left in the search state for the caller.
 */
#include "core/PlyStack.h"
#include "search/LegalityFilters.h"
#include "search/RefusedSquaresMate.h"
#include "search/FullMoveLists.h"

// Stand-in: refuses no target square yet; finds any mate in one by playing White's legal moves.
bool HasWhiteMateInOneWithRefusedSquares(TChessboard& board)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m) || child.BlackKingChecker < 0) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 r = child.GenerateBlackCheckEvasions(replies);
        // The black king is in check here, so no legal reply means mate and not stalemate.
        if (KeepLegalBlackMoves(child, replies, r) > 0) continue;
        board.PlyStack->SearchState.Data.FoundWhiteMove = moves[i];
        return true;
    }
    return false;
}
