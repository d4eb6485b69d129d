// Candidate lists of the forced-mate passes: a caller's array of TMove with an 8-bit count. The count
// cannot pass 255, so every append stops at 255 moves (the caller's array holds at least that many), and
// a move already in the list (same from, to and promotion type; the sort key not compared) is never
// appended again.
#pragma once
#include "core/Chessboard.h"

constexpr int CandidateListCapacity = 255;

inline bool IsSameCandidate(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

inline bool IsCandidateListed(const TMove* list, int count, const TMove& move)
{
    for (int i = 0; i < count; ++i)
        if (IsSameCandidate(list[i], move)) return true;
    return false;
}

inline bool IsCandidateListFull(int count) { return count >= CandidateListCapacity; }

// Appends `move` unless it is listed or the list is full; true when it was appended.
inline bool AppendCandidate(TMove* list, u8& count, const TMove& move)
{
    if (IsCandidateListFull(count) || IsCandidateListed(list, count, move)) return false;
    list[count++] = move;
    return true;
}
