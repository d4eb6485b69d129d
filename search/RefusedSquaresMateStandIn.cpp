#include "core/PlyStack.h"
#include "search/LegalityFilters.h"
#include "search/RefusedSquaresMate.h"

// Stand-in: refuses no target square yet; finds any mate in one by playing White's legal moves.
bool HasWhiteMateInOneWithRefusedSquares(TChessboard& board)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    TMove moves[MaxMovesPerPosition];
    u8 n = 0;
    if (board.WhiteKingChecker >= 0) n = board.GenerateWhiteCheckEvasions(moves);
    else
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteFigure(board.Fields[sq])) n = (u8)(n + board.GenerateWhiteFigureMoves(sq, moves + n));
    for (int i = 0; i < n; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m) || child.BlackKingChecker < 0) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 r = child.GenerateBlackCheckEvasions(replies);
        if (KeepLegalBlackMoves(child, replies, r) > 0) continue;
        board.PlyStack->SearchState.Data.FoundWhiteMove = moves[i];
        return true;
    }
    return false;
}
