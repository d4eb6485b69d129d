// The island cache shared by a solve's threads (problems/IslandCache.h): threads that store, extend and
// replace entries under shared keys while others read the snapshots they were handed. Kept small for the
// thread sanitizer: no search, a few thousand map operations.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "problems/IslandCache.h"

namespace {

TIslandKey Key(int n)
{
    TIslandKey key{};
    key[0] = (u8)n;
    key[63] = (u8)(n * 7);
    return key;
}

TEST(IslandCacheConcurrency, WritersAndReadersOnSharedKeys)
{
    TIslandCache cache;
    constexpr int Keys = 16, Rounds = 300;
    std::atomic<int> badReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds; ++i) {
                const TIslandKey key = Key((i + t) % Keys);
                TIslandCache::TSnapshot old = cache.Find(key);
                auto entry = std::make_shared<TIslandCacheEntry>();
                if (old) entry->Assign(*old);
                // Every entry keeps its two marks equal: a reader seeing them differ saw a torn write.
                entry->SquareClasses[1] = entry->SquareClasses[2] = (u8)(t * 31 + i);
                entry->ReachedSquares.AddUnique((u8)(i % 64));
                entry->Provisional = (u8)((i + t) % 3 == 0 ? 0 : 1);
                entry->VisitedSquares.Exits[(i8)(i % 64)].AddUnique((u8)t);
                if (old && i % 2) cache.Replace(key, old, entry);
                else cache.Store(key, entry, i % 5 == 0);
            }
        });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2 * Rounds; ++i) {
                const TIslandCache::TSnapshot seen = cache.Find(Key((i * 3 + t) % Keys));
                if (!seen) continue;
                if (seen->SquareClasses[1] != seen->SquareClasses[2]) ++badReads;
                TFieldList<23> exits;
                seen->VisitedSquares.Find((u8)(i % 64), exits);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_LE(cache.Size(), (size_t)Keys);
    EXPECT_GT(cache.Size(), 0u);
}

} // namespace
