// The sort of the defender reply filter's list by the replies' keys (kept out of line: the filter's own
// loop stays small enough to keep the scoring of a reply inline).
#include "search/replyfilters/ReplyKeySort.h"

namespace {

constexpr int CountingSortLength = 12;

void SortByKeyCounting(TMove* moves, int count)
{
    int low[16] = {}, high[16] = {};
    for (int i = 0; i < count; ++i) {
        const u8 k = (u8)(moves[i].SortKey ^ 0x80);
        ++low[k & 15];
        ++high[k >> 4];
    }
    for (int d = 0, lowAt = 0, highAt = 0; d < 16; ++d) {
        const int l = low[d], h = high[d];
        low[d] = lowAt;
        high[d] = highAt;
        lowAt += l;
        highAt += h;
    }
    TMove byLow[MaxMovesPerPosition];
    for (int i = 0; i < count; ++i) byLow[low[(moves[i].SortKey ^ 0x80) & 15]++] = moves[i];
    for (int i = 0; i < count; ++i) moves[high[(u8)(byLow[i].SortKey ^ 0x80) >> 4]++] = byLow[i];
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
