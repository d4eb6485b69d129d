/*
 * Looks for a thread line under a client point, enables the popup commands that fit it, and runs
 * the popup there.
 */
#include "app/board/ThreadLineMenu.h"

#include <windows.h>

#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "platform/EngineSettings.h"
#include "app/state/ProblemDisplay.h"
#include "problems/ProblemContext.h"
#include "solving/progress/ProgressHover.h"

bool ShowThreadLineMenu(int x, int y)
{
    const u32 levels = CurrentProblem ? CurrentProblem->SchedulerLevels : 0;
    bool bReorderable = false, bChanged = false;
    const bool bLine = FindThreadLineForMenu(x, y, EngineSettings.EnableManualEngineControl, levels, bReorderable, bChanged);
    // Done before the early return, so a reported change is repainted even when no line was hit.
    if (bChanged) InvalidateRect(MainWindow, nullptr, FALSE);
    HMENU popup = AnalysisOrderMenu ? GetSubMenu(AnalysisOrderMenu, 0) : nullptr;
    if (!bLine || !popup) return bLine;
    // The menu keeps its item states between calls, so graying must be undone as well as set.
    const UINT reorder = MF_BYCOMMAND | (bReorderable ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(popup, CMD_LINE_MOVE_LAST, reorder);
    EnableMenuItem(popup, CMD_LINE_SWAP_NEXT, reorder);
    for (UINT id : {CMD_LINE_COPY_POSITION, CMD_LINE_COPY_FEN, CMD_LINE_NEW_INSTANCE})
        EnableMenuItem(popup, id, MF_BYCOMMAND | MF_ENABLED);
    POINT screen{x, y};
    ClientToScreen(MainWindow, &screen);
    // Without TPM_RETURNCMD the chosen command reaches MainWindow as WM_COMMAND, not through this
    // call's result.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, MainWindow, nullptr);
    return true;
}
