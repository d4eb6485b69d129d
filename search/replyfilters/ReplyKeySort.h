// The sort of the defender reply filter's list by the replies' keys.
#pragma once
#include "core/Types.h"

// The frame's two sorts (the C library's qsort with CompareMoveSortKeysSigned when White's only figure is a
// knight under SH_KEEPKINGONTHEEDGE, SortMovesByOrderingKey otherwise) both order the list by the signed key,
// ascending, and neither keeps the order of equal keys, so any ascending order of the keys is theirs. This
// sort gives one: ascending, and equal keys in list order, which is exactly the order of this project's
// SortMovesByOrderingKey (a stable sort), in both branches. qsort's order of equal keys would differ between
// the C libraries of the native and the Windows build, and the same problem would be searched in another
// order on each.
//
// Short lists go by insertion. Longer ones go by one counting pass over the signed keys, over the range of
// keys the list holds, with the pruned replies counted on their own and put last: the pass keeps the order of
// equal keys, so the result is the same stable ascending order, in time linear in the list and in the range
// of its keys.
void SortRepliesByKey(TMove* moves, u8 count);
