// The reply filter's key sort against the library's stable sort: every list length, keys drawn from narrow
// and from full ranges (many ties and few), at the bottom and the top of the key range, the pruning key among
// them (and every key the pruning key).
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "search/replyfilters/ReplyKeySort.h"

namespace {

TEST(ReplyKeySort, MatchesTheStableSortOfTheSignedKeys)
{
    std::mt19937 random(1301);
    for (int count = 0; count < MaxMovesPerPosition; ++count)
        for (const auto& [spread, lowest] : {std::pair{3, -1}, std::pair{40, -20}, std::pair{256, -128}, std::pair{1, -128},
                                             std::pair{7, 120}, std::pair{9, -128}, std::pair{1, 127}}) {
            std::vector<TMove> moves(count);
            for (int i = 0; i < count; ++i) {
                const int key = lowest + (int)(random() % spread);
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
