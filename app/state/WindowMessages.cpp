#include "app/state/WindowMessages.h"

#include "platform/LanguageTexts.h"
#include "platform/ProcessorCount.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/MenuState.h"

namespace {

// Outer height of the tall window by the shown problem's length in plies.
int TallWindowHeight(int rootPlies)
{
    if (rootPlies < 61) return 639;
    if (rootPlies <= 128) return 709;
    return 959;
}

void SizeMainWindow(int width, int height)
{
    SetWindowPos(MainWindow, nullptr, 0, 0, width + WindowExtraWidth, height + WindowExtraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(MainWindow, nullptr, FALSE);
}

}  // namespace

bool ToggleProgressPanelSize(bool bToggle)
{
    if (!MainWindow) return false;
    if (bToggle) {
        ProgressPanelEnlarged = !ProgressPanelEnlarged;
        if (!ProgressPanelEnlarged) {
            SizeMainWindow(640, 557);
            return true;
        }
    } else if (!ProgressPanelEnlarged) {
        return false;
    }
    SizeMainWindow(640, TallWindowHeight(GetDisplayedRootPlies()));
    return true;
}

void ReapplyProgressPanelSize()
{
    if (ProgressPanelEnlarged) ToggleProgressPanelSize(false);
}

void ToggleProcessorAffinity(unsigned processorIndex)
{
    if (processorIndex >= 64) return;
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return;
    const uint64_t processors = GetProcessorCount(true, true);
    DWORD_PTR menuMask = 0;
    for (unsigned i = 0; i < processors && i < 64; ++i)
        if (GetMenuState(MainMenu, kFirstAffinityCommand + i, MF_BYCOMMAND) & MF_CHECKED)
            menuMask |= (DWORD_PTR)1 << i;
    if (menuMask != processMask) {
        ShowMessage(MainWindow, Tr(TMsg::AffinityChangedOutside), Tr(TMsg::CaptionInformation),
                    MB_OK | MB_ICONINFORMATION);
        UpdateMenusAndTooltips();
        return;
    }
    // The platform refuses an empty mask; the refresh then shows the marks as they really are.
    SetProcessAffinityMask(GetCurrentProcess(), menuMask ^ ((DWORD_PTR)1 << processorIndex));
    UpdateMenusAndTooltips();
}

void ShowTrayMenu(HWND window, UINT, WPARAM iconId, LPARAM mouseMessage)
{
    if (iconId != 1) return;
    if (mouseMessage != WM_CONTEXTMENU && mouseMessage != WM_LBUTTONDOWN && mouseMessage != WM_RBUTTONDOWN) return;
    if (!TrayMenu) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The menu closes properly only when its owner is the foreground window.
    SetForegroundWindow(window);
    TrackPopupMenu(GetSubMenu(TrayMenu, 0), TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                   window, nullptr);
}

// A tab's outline: the top, right and left edges, not the bottom. Each edge is the rectangle collapsed onto it
// as a strip one pixel thick: collapsed to no height or width at all, FrameRect would draw nothing there.
void DrawOpenBottomFrame(HDC dc, const RECT& rect, HBRUSH brush)
{
    RECT edge = rect;
    edge.bottom = edge.top + 1;
    FrameRect(dc, &edge, brush);
    edge = rect;
    edge.left = edge.right - 1;
    FrameRect(dc, &edge, brush);
    edge = rect;
    edge.right = edge.left + 1;
    FrameRect(dc, &edge, brush);
}

void OnCreateControls(TControlRectSource rectOf)
{
    CreateRemainingMovesCheckbox();
    CreateControlToolTips(rectOf);
    UpdateMenusAndTooltips();
}
