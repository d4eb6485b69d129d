// The progress panel's thread line under the mouse: the window shows and copies the position after its move,
// and its context menu steers the analysis of that ply. All of it is read and written under the status lock
// (solving/progress/StatusText.h), the lock the painter holds while it records where each line went.
#pragma once
#include <string>

#include "core/Types.h"

// Called for every mouse move (client coordinates): true when the point lies on the progress panel. Records
// the line whose painted move holds the point (none elsewhere); `bChanged` tells that the hovered line or its
// position changed, so the window must be repainted.
bool HitTestProgressPanel(i32 x, i32 y, bool& bChanged);

// After the thread lines were rebuilt or emptied (status lock held): a hovered line that no longer exists is
// dropped, one that still exists takes its new position. True when anything changed.
bool RefreshHoveredThreadLine();

// Right click at (x, y): true when a thread line lies under the point (it becomes the hovered one).
// `bReorderable` tells whether the line's move may be moved in the analysis order: that needs manual engine
// control, and neither the first move nor a ply that the scheduler hands out to threads (the odd plies up to
// 2 * levels + 1 when the problem has scheduler levels) can be moved.
bool FindThreadLineForMenu(i32 x, i32 y, bool bManualControl, u32 schedulerLevels, bool& bReorderable, bool& bChanged);

// The piece placement of the hovered line's position in FEN; empty when no line is hovered.
std::string GetHoveredLinePlacement();

bool IsThreadLineHovered();
