#include "search/heuristicchoice/KingFigureGaps.h"

#include <algorithm>

u8 FindFreeFieldBetweenKingAndFigure(const TChessboard& board, u8 kingField, u8 figureField)
{
    if (kingField > 63 || figureField > 63) return NoSquare;
    int f0 = std::min(SquareFile(kingField), SquareFile(figureField)), f1 = std::max(SquareFile(kingField), SquareFile(figureField));
    int r0 = std::min(SquareRank(kingField), SquareRank(figureField)), r1 = std::max(SquareRank(kingField), SquareRank(figureField));
    // On a shared file or rank the box has no width: the lines on both sides are where the king can go round.
    if (f0 == f1) --f0, ++f1;
    if (r0 == r1) --r0, ++r1;
    for (int f = std::max(f0, 0); f <= std::min(f1, 7); ++f)
        for (int r = std::max(r0, 0); r <= std::min(r1, 7); ++r) {
            const int sq = MakeSquare(f, r);
            if (sq == kingField || sq == figureField) continue;
            // The king steps there: a square of its own figures is no way round.
            if (IsWhiteFigure(board.Fields[sq]) || board.IsFieldAttackedByBlack(f, r)) continue;
            return (u8)sq;
        }
    return NoSquare;
}
