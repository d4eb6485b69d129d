// The candidate lists of the FindForcedMate passes: a caller-owned array of moves with an 8-bit count.
//
// Every appender writes only behind the entries it was given and returns the new count. A list holds at
// most CandidateListCapacity moves: a full list takes nothing more, so the count never wraps. Two moves
// are the same candidate when from square, to square and promotion type agree (the sort key and the
// marks of the promotion byte are not compared); a list never holds the same candidate twice, except that
// the collectors of White moves restricting Black compare a move only with the entries they were handed,
// and the safe-bishop appender compares its moves with none.
#pragma once
#include "core/Types.h"

constexpr int CandidateListCapacity = 255;

inline bool IsSameCandidate(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

inline bool IsCandidateListFull(int count) { return count >= CandidateListCapacity; }

// The move is among the first `count` entries.
inline bool IsCandidateListed(const TMove* list, int count, const TMove& m)
{
    for (int i = 0; i < count; ++i)
        if (IsSameCandidate(list[i], m)) return true;
    return false;
}

// Appends the move (sort key 0) unless the list is full or already holds it; returns the new count.
inline u8 AppendCandidate(TMove* list, u8 count, const TMove& m)
{
    if (count >= CandidateListCapacity || IsCandidateListed(list, count, m)) return count;
    list[count] = TMove{m.From, m.To, m.Promotion, 0};
    return (u8)(count + 1);
}
