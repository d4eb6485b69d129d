// Counting the men in the square window of fields within a few king steps of the black king, clipped
// at the board's edges, as the FindForcedMate request reads it.
#pragma once
#include "core/Chessboard.h"

// Fields within `radius` king steps of the black king (its own field included) whose code passes `take`.
template <typename TTake>
inline int CountInBlackKingWindow(const TChessboard& b, int radius, TTake take)
{
    int n = 0;
    for (int r = b.BlackKingRank - radius; r <= b.BlackKingRank + radius; ++r)
        for (int f = b.BlackKingFile - radius; f <= b.BlackKingFile + radius; ++f)
            if (IsOnBoard(f, r) && take(b.Fields[MakeSquare(f, r)])) ++n;
    return n;
}

// Black men in the window, the black king lifted (not counted).
inline int CountBlackMenNearBlackKing(const TChessboard& b, int radius)
{
    return CountInBlackKingWindow(b, radius, [](u8 c) { return IsBlackFigure(c) && c != BKING; });
}

inline bool IsCornerField(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// Both sides' men, kings included.
inline int CountAllMen(const TChessboard& b)
{
    int n = 2;
    for (int i = 0; i < 10; ++i) n += b.FigureCounts()[i];
    return n;
}
