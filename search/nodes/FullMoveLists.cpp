/*
 * Fills the caller's buffer with one side's moves, each figure's appended directly behind the
 * last, and returns their count.
 */
#include "core/BoardQueries.h"
#include "search/nodes/FullMoveLists.h"

u8 GenerateFullWhiteMoveList(const TChessboard& board, TMove* out)
{
    if (board.WhiteKingChecker >= 0) return board.GenerateWhiteCheckEvasions(out);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteFigure(board.Fields[sq])) n += board.GenerateWhiteFigureMoves(sq, out + n);
    return (u8)n;
}

u8 GenerateFullBlackMoveList(const TChessboard& board, TMove* out)
{
    // Square 0 is a valid checker, so only a negative value means no check.
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(board.Fields[sq])) n += GenerateBlackFigureMoves(board, sq, out + n);
    return (u8)n;
}
