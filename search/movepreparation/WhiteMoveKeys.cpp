/*
 * Orders White's moves by their key byte, lowest first, and measures runs of equal neighbouring
 * keys.
 */
#include "search/movepreparation/WhiteMoveKeys.h"

#include <algorithm>

// Stopping at 253 keeps a scored move below 254 and 255, the keys the move preparation gives to
// quiet and rejected moves.
u8 ClampEvaluatorKey(int score) { return (u8)std::clamp(score, 0, 253); }

void SortMovesByUnsignedKey(TMove* moves, int count)
{
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return a.SortKey < b.SortKey; });
}

void SortMovesBySignedKey(TMove* moves, int count)
{
    // Read as signed, key 255 is -1 and sorts ahead of 0.
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
}

int GetLongestEqualSortKeyRun(const TMove* moves, int count)
{
    if (count < 2) return 1;
    int best = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        run = moves[i].SortKey == moves[i - 1].SortKey ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

int GetLeadingEqualSortKeyRun(const TMove* moves, int count)
{
    if (count < 2) return 1;
    int n = 1;
    while (n < count && moves[n].SortKey == moves[0].SortKey) ++n;
    return n;
}
