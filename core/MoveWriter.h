// Small helpers of the move generators: writing TMove records into a caller's array.
#pragma once
#include "core/Types.h"

namespace MoveWriter {

// Writes from, to and the promotion byte; the sort key is the caller's to fill.
inline void Put(TMove*& out, int from, int to, u8 promotion = 0)
{
    out->From = (u8)from;
    out->To = (u8)to;
    out->Promotion = promotion;
    ++out;
}

// The four promotions in the order every list uses: queen, rook, bishop, knight.
inline void PutPromotions(TMove*& out, int from, int to)
{
    Put(out, from, to, FT_QUEEN);
    Put(out, from, to, FT_ROOK);
    Put(out, from, to, FT_BISHOP);
    Put(out, from, to, FT_KNIGHT);
}

// A pawn move to the last rank of its side becomes the four promotions.
inline void PutPawnMove(TMove*& out, int from, int to)
{
    const int rank = to >> 3;
    if (rank == 7 || rank == 0) PutPromotions(out, from, to);
    else Put(out, from, to);
}

inline bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

// Knight jumps in the order of the generators: (-1,-2), (-1,+2), (-2,-1), (-2,+1), (+1,-2),
// (+1,+2), (+2,-1), (+2,+1).
inline constexpr int KnightSteps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
// King steps in the order of the generators and the flight-square tests.
inline constexpr int KingSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};

} // namespace MoveWriter
