#include "problems/IslandRecord.h"

#include <cstring>

void TKingExitMap::CopyFrom(const TKingExitMap& source)
{
    TSharedSpinLockGuard guard(source.Lock);
    Exits = source.Exits;
}

bool TKingExitMap::Find(u8 square, TFieldList<23>& out) const
{
    TSharedSpinLockGuard guard(Lock);
    const auto it = Exits.find((i8)square);
    if (it == Exits.end()) return false;
    out = it->second;
    return true;
}

bool TKingExitMap::HasEntry(u8 square) const
{
    TSharedSpinLockGuard guard(Lock);
    return Exits.count((i8)square) != 0;
}

TIslandCacheEntry::TIslandCacheEntry()
{
    std::memset(SquareClasses, 255, sizeof(SquareClasses));
    std::memset(PathResults, 255, sizeof(PathResults));  // -1: no walk (none found, or the square not reached)
    std::memset(FirstSteps, 255, sizeof(FirstSteps));
    ReachedSquares.Count = 0;
    Provisional = 0;
}

void TIslandCacheEntry::Assign(const TIslandCacheEntry& source)
{
    // An entry assigned to itself is already what it would get: taking its lock shared and then exclusive
    // would wait on itself for ever.
    if (&source == this) return;
    TSharedSpinLockGuard shared(source.VisitedSquares.Lock);
    TExclusiveSpinLockGuard exclusive(VisitedSquares.Lock);
    std::memcpy(SquareClasses, source.SquareClasses, sizeof(SquareClasses));
    std::memcpy(PathResults, source.PathResults, sizeof(PathResults));
    std::memcpy(FirstSteps, source.FirstSteps, sizeof(FirstSteps));
    ReachedSquares = source.ReachedSquares;
    Provisional = source.Provisional;
    VisitedSquares.Exits = source.VisitedSquares.Exits;
    exclusive.Release();
    shared.Release();
}
