#include "search/boardfacts/UnblockObstruction.h"

#include "core/PlyStack.h"

bool TrackAndTestDontLetFigureUnblockObstruction(TChessboard& child, u8 from, u8 to)
{
    if (!child.PlyStack) return false;
    // The count is read once: the entries change below, the list's length does not.
    const u8 count = child.PlyStack->SearchState.Data.UnblockCount;
    const TMove& last = child.LastMove;
    for (int i = 0; i < count && i < 8; ++i) {
        u8& watched = child.DontLetFigureUnblock[i];
        if (watched > 63) continue;
        if (watched == last.From) watched = last.To;
    }
    return TestDontLetFigureUnblockObstruction(child, from, to) != 0;
}
