// The problem's island cache: final entries against provisional ones, the published snapshots, its growth
// without a bound, and copies of a problem.
#include <gtest/gtest.h>

#include "problems/IslandCache.h"
#include "problems/ProblemContext.h"

namespace {

TIslandKey Key(u8 marker)
{
    TIslandKey key{};
    key[0] = marker;
    return key;
}

TIslandCache::TSnapshot Entry(u8 provisional, u8 mark)
{
    auto entry = std::make_shared<TIslandCacheEntry>();
    entry->Provisional = provisional;
    entry->SquareClasses[0] = mark;
    return entry;
}

TEST(IslandCache, FinalEntriesStayUnlessThePathSearchStores)
{
    struct TCase {
        u8 StoredProvisional, NewProvisional;
        bool ReplaceFinal, Replaced;
    };
    const TCase cases[] = {
        {1, 1, false, true}, {1, 0, false, true}, {0, 1, false, false}, {0, 0, false, false},
        {0, 1, true, true},  // the path search's store displaces a final entry even with a provisional one
        {0, 0, true, true},  {1, 0, true, true},  {1, 1, true, true},
    };
    for (const TCase& c : cases) {
        TIslandCache cache;
        ASSERT_TRUE(cache.Store(Key(1), Entry(c.StoredProvisional, 10), false));
        EXPECT_EQ(cache.Store(Key(1), Entry(c.NewProvisional, 20), c.ReplaceFinal), c.Replaced)
            << int(c.StoredProvisional) << int(c.NewProvisional) << c.ReplaceFinal;
        EXPECT_EQ(cache.Find(Key(1))->SquareClasses[0], c.Replaced ? 20 : 10);
        EXPECT_EQ(cache.Size(), 1u);
    }
}

TEST(IslandCache, SnapshotsOutliveReplacementAndReplaceNeedsTheSameEntry)
{
    TIslandCache cache;
    EXPECT_EQ(cache.Find(Key(3)), nullptr);
    EXPECT_FALSE(cache.Replace(Key(3), nullptr, Entry(0, 1)));
    EXPECT_EQ(cache.Size(), 0u);
    cache.Store(Key(3), Entry(1, 1), false);
    const TIslandCache::TSnapshot held = cache.Find(Key(3));
    EXPECT_TRUE(cache.Store(Key(3), Entry(1, 2), false));
    // The reader's snapshot is untouched by the store.
    EXPECT_EQ(held->SquareClasses[0], 1);
    // An extension of the old entry loses against the store made meanwhile.
    EXPECT_FALSE(cache.Replace(Key(3), held, Entry(1, 3)));
    EXPECT_EQ(cache.Find(Key(3))->SquareClasses[0], 2);
    EXPECT_TRUE(cache.Replace(Key(3), cache.Find(Key(3)), Entry(1, 4)));
    EXPECT_EQ(cache.Find(Key(3))->SquareClasses[0], 4);
}

// Entries are never refused for want of room nor erased one by one: every key stored stays until the
// cache is emptied.
TEST(IslandCache, EveryKeyIsKeptAndProblemCopiesShareEntries)
{
    TIslandCache cache;
    constexpr int Keys = 6000;
    for (int n = 0; n < Keys; ++n) {
        TIslandKey key{};
        key[0] = (u8)n;
        key[1] = (u8)(n >> 8);
        ASSERT_TRUE(cache.Store(key, Entry(1, 1), false)) << n;
    }
    EXPECT_EQ(cache.Size(), (size_t)Keys);
    TIslandKey first{};
    ASSERT_NE(cache.Find(first), nullptr);
    // A known key is still brought up to date.
    EXPECT_TRUE(cache.Store(first, Entry(0, 7), false));
    EXPECT_EQ(cache.Find(first)->SquareClasses[0], 7);
    EXPECT_EQ(cache.Size(), (size_t)Keys);

    TProblemContext problem;
    problem.IslandCache.Store(Key(5), Entry(0, 9), false);
    TProblemContext copy;
    copy.CopyFrom(problem);
    ASSERT_NE(copy.IslandCache.Find(Key(5)), nullptr);
    EXPECT_EQ(copy.IslandCache.Find(Key(5))->SquareClasses[0], 9);
    copy.IslandCache.Clear();
    EXPECT_EQ(copy.IslandCache.Size(), 0u);
    EXPECT_EQ(problem.IslandCache.Size(), 1u);
}

} // namespace
