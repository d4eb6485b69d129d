// The reply filter's key sort against the library's stable sort: every list length, keys drawn from narrow
// and from full ranges (many ties and few), the pruning key among them.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "search/replyfilters/ReplyKeySort.h"

namespace {

TEST(ReplyKeySort, MatchesTheStableSortOfTheSignedKeys)
{
    std::mt19937 random(1301);
    for (int count = 0; count < MaxMovesPerPosition; ++count)
        for (const int spread : {3, 40, 256}) {
            std::vector<TMove> moves(count);
            for (int i = 0; i < count; ++i) {
                const int key = (int)(random() % spread) - spread / 2;
                moves[i] = TMove{(u8)(i & 63), (u8)(i >> 6), (u8)(random() % 5), (u8)(i8)(i % 7 == 0 ? PrunedSortKey : key)};
            }
            std::vector<TMove> expected = moves;
            std::stable_sort(expected.begin(), expected.end(), [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
            SortRepliesByKey(moves.data(), (u8)count);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(moves[i].From, expected[i].From) << "length " << count << " entry " << i;
                ASSERT_EQ(moves[i].To, expected[i].To) << "length " << count << " entry " << i;
                ASSERT_EQ(moves[i].Promotion, expected[i].Promotion) << "length " << count << " entry " << i;
                ASSERT_EQ(moves[i].SortKey, expected[i].SortKey) << "length " << count << " entry " << i;
            }
        }
}

} // namespace
