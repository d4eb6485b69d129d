// The sort of the defender reply filter's list by the replies' keys (kept out of line: the filter's own
// loop stays small enough to keep the scoring of a reply inline).
#include <cstring>

#include "search/replyfilters/ReplyKeySort.h"

namespace {

constexpr int CountingSortLength = 12;

// One counting pass over the keys, each key's count at its offset from the lowest key a byte can hold (so
// that the table's order is the keys'). The pruning key is the largest a key can be: its replies go last, in
// list order, and the running sum of the offsets stops at the last of the other keys. A list holds fewer than
// 256 replies, so the counts and the offsets fit in a byte.
void SortByKeyCounting(TMove* moves, int count)
{
    alignas(16) u8 table[256] = {};
    u8* const at = table + 128;
    int lowest = PrunedSortKey;
    for (int i = 0; i < count; ++i) {
        const int key = (i8)moves[i].SortKey;
        ++at[key];
        lowest = key < lowest ? key : lowest;
    }
    const int pruned = at[PrunedSortKey];
    const int legal = count - pruned;
    for (int key = lowest, offset = 0; offset < legal; ++key) {
        const int n = at[key];
        at[key] = (u8)offset;
        offset += n;
    }
    at[PrunedSortKey] = (u8)legal;
    TMove sorted[MaxMovesPerPosition];
    for (int i = 0; i < count; ++i) sorted[at[(i8)moves[i].SortKey]++] = moves[i];
    std::memcpy(moves, sorted, sizeof(TMove) * (size_t)count);
}

} // namespace

void SortRepliesByKey(TMove* moves, u8 count)
{
    if (count >= CountingSortLength) {
        SortByKeyCounting(moves, count);
        return;
    }
    for (int i = 1; i < count; ++i) {
        const TMove m = moves[i];
        const i8 key = (i8)m.SortKey;
        int j = i;
        for (; j > 0 && (i8)moves[j - 1].SortKey > key; --j) moves[j] = moves[j - 1];
        moves[j] = m;
    }
}
