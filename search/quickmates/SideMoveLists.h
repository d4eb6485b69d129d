// The move lists of GenerateWhiteReplies and GenerateBlackReplies (search/shortsearches/ProbeCopies.h) for
// the look-aheads of this folder: the same moves in the same order, the side's figures taken from its square
// set instead of a look at all 64 squares.
#pragma once
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"

// White's moves: the check evasions when in check, else every white figure's moves a1 to h8.
inline u8 ListWhiteMoves(const TChessboard& board, TMove* out)
{
    if (board.WhiteKingChecker >= 0) return board.GenerateWhiteCheckEvasions(out);
    int count = 0;
    for (u64 s = WhiteFigureSquares(board.Fields); s && count <= LastFigureListStart; s &= s - 1)
        count += board.GenerateWhiteFigureMoves(std::countr_zero(s), out + count);
    return (u8)count;
}

// Black's moves: the check evasions when in check, else every black figure's moves a1 to h8 (pseudo-legal).
inline u8 ListBlackMoves(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    int count = 0;
    for (u64 s = BlackFigureSquares(board.Fields); s && count <= LastFigureListStart; s &= s - 1)
        count += GenerateBlackFigureMoves(board, std::countr_zero(s), out + count);
    return (u8)count;
}
