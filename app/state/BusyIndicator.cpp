#include "app/state/BusyIndicator.h"

#include <shellapi.h>

#include <atomic>
#include <mutex>

#include "platform/LanguageTexts.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"

namespace {

std::atomic<int> BusyCount{0};
std::atomic<int> PausedCount{0};
std::mutex BusyIndicatorLock;
uint32_t BusyIconFrame = 0;
NOTIFYICONDATAW TrayIconData{};

enum class TIconChange : uint8_t { None, Animate, Idle, Paused };

void SetTrayIcon(HICON icon)
{
    if (!TrayIconData.hWnd) return;
    TrayIconData.hIcon = icon;
    Shell_NotifyIconW(NIM_MODIFY, &TrayIconData);
}

// Runs on the GUI thread, in the order in which the changes were decided.
void ApplyIconChange(TIconChange change)
{
    if (!MainWindow) return;
    switch (change) {
    case TIconChange::Animate:
        SendMessageW(MainWindow, WM_SETICON, ICON_BIG, (LPARAM)BusyIcon);
        SetTimer(MainWindow, kBusyTimerId, 100, AnimateBusyIcon);
        SetTrayIcon(BusyIcon);
        break;
    case TIconChange::Idle:
    case TIconChange::Paused: {
        KillTimer(MainWindow, kBusyTimerId);
        const bool bPaused = change == TIconChange::Paused;
        const HICON small = bPaused ? PausedIconSmall() : ProgramIconSmall;
        SendMessageW(MainWindow, WM_SETICON, ICON_SMALL, (LPARAM)small);
        SendMessageW(MainWindow, WM_SETICON, ICON_BIG, (LPARAM)(bPaused ? PausedIconLarge : ProgramIconLarge));
        SetTrayIcon(small);
        break;
    }
    case TIconChange::None: break;
    }
}

}  // namespace

void SetBusyIndicator(int8_t mode)
{
    TIconChange change = TIconChange::None;
    {
        // Held only for the counting: the icon work is posted, so no thread ever waits for the GUI here.
        std::lock_guard<std::mutex> guard(BusyIndicatorLock);
        int busy = 0;
        bool bStarted = false;
        if (mode == 2) {
            --PausedCount;
            busy = ++BusyCount;
            bStarted = true;
        } else if (mode == -1) {
            ++PausedCount;
            busy = --BusyCount;
        } else if (mode >= 1) {
            busy = ++BusyCount;
            bStarted = true;
        } else {
            busy = --BusyCount;
        }
        if (bStarted && busy == 1) change = TIconChange::Animate;
        else if (!bStarted && busy == 0) change = PausedCount != 0 ? TIconChange::Paused : TIconChange::Idle;
        if (change == TIconChange::None) return;
        // Posted under the lock so that two changes reach the GUI thread in the order they were decided.
        PostToGuiThread([change] { ApplyIconChange(change); });
    }
}

int GetBusyCount() { return BusyCount; }
int GetPausedCount() { return PausedCount; }

void CALLBACK AnimateBusyIcon(HWND, UINT, UINT_PTR timerId, DWORD)
{
    if (timerId != kBusyTimerId || !MainWindow) return;
    const HICON frame = BusyIconFrames[BusyIconFrame % 8];
    SendMessageW(MainWindow, WM_SETICON, ICON_SMALL, (LPARAM)frame);
    SetTrayIcon(frame);
    ++BusyIconFrame;
}

void HideWindowToTray(HWND window)
{
    const HWND shownIn = TrayIconData.hWnd;
    TrayIconData = NOTIFYICONDATAW{};
    TrayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    TrayIconData.uID = 1;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON;
    TrayIconData.uCallbackMessage = WM_KV_TRAY_ICON;
    TrayIconData.hIcon = ProgramIconSmall;
    // Stored but not shown: the tip flag is not set.
    lstrcpynW(TrayIconData.szTip, L"My Icon", ARRAYSIZE(TrayIconData.szTip));
    TrayIconData.hWnd = shownIn;
    if (!TrayMenu) ShowMessage(window, Tr(TMsg::UnableToLoadMenu), L"", MB_OK);
    if (!TrayIconData.hWnd) {
        TrayIconData.hWnd = window;
        if (!Shell_NotifyIconW(NIM_ADD, &TrayIconData)) {
            ShowMessage(window, Tr(TMsg::UnableToSetTrayIcon), L"", MB_OK);
            TrayIconData.hWnd = nullptr;
            return;
        }
    }
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_HIDE);
}

void RemoveTrayIcon()
{
    if (!TrayIconData.hWnd) return;
    Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
    TrayIconData.hWnd = nullptr;
}

bool IsTrayIconShown() { return TrayIconData.hWnd != nullptr; }
