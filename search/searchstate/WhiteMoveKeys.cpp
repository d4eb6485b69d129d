/*
 * Orders a move list in place by sort key and measures runs of equal keys, which count neighbours
 * only, so a key's moves must already stand together.
 */
#include "search/searchstate/WhiteMoveKeys.h"

#include <algorithm>

#include "core/MoveText.h"

u8 ClampEvaluatorKey(int score) { return (u8)std::clamp(score, 0, 253); }

void SortMovesByUnsignedKey(TMove* moves, int count)
{
    // The list's comparators, in a stable sort: the C library's sort may order equal keys differently per build.
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return CompareMoveSortKeysUnsigned(&a, &b) < 0; });
}

void SortMovesBySignedKey(TMove* moves, int count)
{
    // Testing below 0 makes equal keys compare false both ways, the strict order std::stable_sort
    // requires.
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return CompareMoveSortKeysSigned(&a, &b) < 0; });
}

int GetLongestEqualSortKeyRun(const TMove* moves, int count)
{
    if (count < 2) return 1;
    int best = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        // Keys 5, 5, 7, 7, 7 give runs 2, 1, 2, 3, so best ends at 3.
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
