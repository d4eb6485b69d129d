#include "solving/progress/ProgressHover.h"

#include "core/Fen.h"
#include "platform/Sync.h"
#include "solving/progress/HoveredThreadLine.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"

namespace {

constexpr u16 kNoLine = 0xFFFF;

u16 FindLineAt(i32 x, i32 y)
{
    const std::vector<TProgressMoveLine>& lines = ProgressDisplay.MoveLines;
    const i32 rx = x - ProgressDisplay.PanelRect.Left, ry = y - ProgressDisplay.PanelRect.Top;
    for (size_t i = 0; i < lines.size() && i < kNoLine; ++i)
        if (lines[i].HoverRect.Contains(rx, ry)) return (u16)i;
    return kNoLine;
}

// True when the hovered index or position changed.
bool SetHoveredLine(u16 index)
{
    TProgressDisplay& d = ProgressDisplay;
    const bool bIndexChanged = d.HoveredThreadLine != index;
    d.HoveredThreadLine = index;
    if (index == kNoLine) return bIndexChanged;
    const TProgressMoveLine& line = d.MoveLines[index];
    d.HoveredLineDepth = line.PlyIndex;
    d.HoveredLineThread = line.Context;
    d.HoveredLinePly = line.PliesFromRoot;
    const bool bSquaresChanged = d.HoveredThreadBoard != line.Squares;
    d.HoveredThreadBoard = line.Squares;
    return bIndexChanged || bSquaresChanged;
}

}  // namespace

bool HitTestProgressPanel(i32 x, i32 y, bool& bChanged)
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    const TPanelBox& panel = ProgressDisplay.PanelRect;
    const bool bInside = panel.Right > panel.Left && x >= panel.Left && x <= panel.Right && y >= panel.Top && y <= panel.Bottom;
    // Resting on the pass text lists the heuristics in force (when there are any); it is no thread line.
    const bool bOnPass = bInside && ProgressDisplay.PassTextRect.Contains(x - panel.Left, y - panel.Top);
    // On the pass text without heuristics the mark stays as it was: a list shown before the heuristics went
    // (a later report) keeps its yellow pass text until the mouse leaves it.
    const u8 bPassHovered = bOnPass ? (ProgressDisplay.ShownHeur != 0 ? 1 : ProgressDisplay.bPassTextHovered) : 0;
    const bool bPassChanged = ProgressDisplay.bPassTextHovered != bPassHovered;
    ProgressDisplay.bPassTextHovered = bPassHovered;
    bChanged = SetHoveredLine(bInside && !bOnPass ? FindLineAt(x, y) : kNoLine) || bPassChanged;
    return bInside && !bOnPass;
}

bool RefreshHoveredThreadLine()
{
    TProgressDisplay& d = ProgressDisplay;
    const u16 index = d.HoveredThreadLine;
    if (index == kNoLine) return false;
    if (index >= d.MoveLines.size()) {
        d.HoveredThreadLine = kNoLine;
        return true;
    }
    // Only the shown position follows the new line at the hovered place; the hovered thread, ply index and
    // distance from the root stay those the mouse picked until the mouse moves again.
    const TProgressMoveLine& line = d.MoveLines[index];
    if (d.HoveredThreadBoard == line.Squares) return false;
    d.HoveredThreadBoard = line.Squares;
    return true;
}

bool GetHoveredThreadPosition(uint16_t& line, uint8_t squares[64])
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    const u16 index = ProgressDisplay.HoveredThreadLine;
    // A hovered index past the lines now shown names a line that is gone (the lines were replaced since the
    // mouse moved): its board is not the one the line showed, and none is given.
    if (index == kNoLine || index >= ProgressDisplay.MoveLines.size()) return false;
    line = index;
    for (int i = 0; i < 64; ++i) squares[i] = ProgressDisplay.HoveredThreadBoard[i];
    return true;
}

bool FindThreadLineForMenu(i32 x, i32 y, bool bManualControl, u32 schedulerLevels, bool& bReorderable, bool& bChanged)
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    bReorderable = false;
    if (!HitTestProgressPanel(x, y, bChanged) || ProgressDisplay.HoveredThreadLine == kNoLine) return false;
    const u32 ply = ProgressDisplay.HoveredLinePly;
    const bool bScheduled = schedulerLevels != 0 && ply % 2 == 1 && ply <= 2 * schedulerLevels + 1;
    bReorderable = bManualControl && ply != 1 && !bScheduled;
    return true;
}

std::string GetHoveredLinePlacement()
{
    uint16_t line = 0;
    TChessboard board{};
    if (!GetHoveredThreadPosition(line, board.Fields)) return {};
    return GetFENString(board, true);
}

bool IsThreadLineHovered()
{
    uint16_t line = 0;
    uint8_t squares[64];
    return GetHoveredThreadPosition(line, squares);
}
