// The island cache of a problem: the white king's islands (problems/IslandRecord.h) by position, shared by
// every thread of a solve.
//
// An entry is published as an immutable snapshot: a reader keeps the snapshot it was handed for as long as
// it likes, while other threads store a newer entry or an extended copy under the same key. Nothing is
// computed under the cache's lock, which guards only the map. Entries are only added or replaced, never
// erased one by one: the cache grows during a solve and is emptied before the next one, since its islands
// were found at that solve's depth and heuristics.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "problems/IslandRecord.h"

// 64 figure codes, a1 first: the position without the white king and without the one black figure the
// key leaves out.
using TIslandKey = std::array<u8, 64>;

class TIslandCache {
public:
    using TSnapshot = std::shared_ptr<const TIslandCacheEntry>;

    TIslandCache() = default;
    // Copies share the snapshots (they never change).
    TIslandCache(const TIslandCache& source);
    TIslandCache& operator=(const TIslandCache& source);

    // The entry of `key`, or null.
    TSnapshot Find(const TIslandKey& key) const;

    // Stores `entry` under `key`. A final entry (not provisional) found under the key stays, unless
    // `replaceFinal`: then `entry` takes its place whatever it is. True when the entry was stored; false
    // also when memory for a new key ran out (the caller goes on with the entry it holds).
    bool Store(const TIslandKey& key, TSnapshot entry, bool replaceFinal);

    // Puts `extended` (a grown copy of `expected`) in place of `expected`; false, and nothing changed, when
    // another thread stored under the key meanwhile (its entry wins) or the key is gone.
    bool Replace(const TIslandKey& key, const TSnapshot& expected, TSnapshot extended);

    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex Lock;
    std::map<TIslandKey, TSnapshot> Entries;
};
