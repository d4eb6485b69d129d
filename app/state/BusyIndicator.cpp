#include "app/state/BusyIndicator.h"

#include <shellapi.h>

#include <atomic>
#include <mutex>

#include "platform/LanguageTexts.h"
#include "platform/Sync.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"

namespace {

std::atomic<int> BusyCount{0};
std::atomic<int> PausedCount{0};
TPlatformLock BusyIndicatorLock(2000);
uint32_t BusyIconFrame = 0;
NOTIFYICONDATAW TrayIconData{};

enum class TIconChange : uint8_t { None, Animate, Idle, Paused };

void SetTrayIcon(HICON icon)
{
    if (!TrayIconData.hWnd) return;
    TrayIconData.hIcon = icon;
    Shell_NotifyIconW(NIM_MODIFY, &TrayIconData);
}

// On the GUI thread, under the lock. The icons follow the counts as they stand: a change posted by another
// thread may be served after a later one that the GUI thread made at once, and the counts give the last word.
void ApplyIconChange(TIconChange change)
{
    if (!MainWindow || change == TIconChange::None) return;
    change = BusyCount > 0 ? TIconChange::Animate : PausedCount != 0 ? TIconChange::Paused : TIconChange::Idle;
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

// The GUI thread never blocks on the lock: a thread that holds it may be waiting for the GUI thread, so while
// it is taken the main window's pending messages are served between tries. Other threads enter normally.
void EnterBusyIndicatorLock()
{
    if (!IsGuiThread()) return BusyIndicatorLock.Lock();
    while (!BusyIndicatorLock.TryLock()) {
        // Without the window (at the end of the program) there is nothing to serve: only give way to the holder.
        if (const HWND window = MainWindow) PumpPendingMessages(window);
        else SwitchToThread();
    }
}

}  // namespace

void SetBusyIndicator(int8_t mode)
{
    EnterBusyIndicatorLock();
    std::unique_lock<TPlatformLock> guard(BusyIndicatorLock, std::adopt_lock);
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
    TIconChange change = TIconChange::None;
    if (bStarted && busy == 1) change = TIconChange::Animate;
    else if (!bStarted && busy == 0) change = PausedCount != 0 ? TIconChange::Paused : TIconChange::Idle;
    if (change == TIconChange::None) return;
    // The icon work at once on the GUI thread. From another thread it is posted (still under the lock, so that
    // the posted changes keep their order): the window's icons and its animation timer are changed from the
    // window's own thread, and a WM_SETICON sent from here would hold the lock while it waits for that thread.
    if (IsGuiThread()) ApplyIconChange(change);
    else PostToGuiThread([change] {
        EnterBusyIndicatorLock();
        std::unique_lock<TPlatformLock> guard(BusyIndicatorLock, std::adopt_lock);
        ApplyIconChange(change);
    });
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
