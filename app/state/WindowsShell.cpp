/*
 * Holds the handles and flags that the window code shares, and pumps messages and resizes the main
 * window on request. While InSizeMove is set, a resize is parked in PendingResize and other work
 * in WorkAfterSizeMove; ApplyPendingResize then carries out both, the resize first. The pump
 * routines let a wait on the window's thread go on handling messages until its condition holds.
 */
#include "app/state/ShellState.h"

#include <functional>
#include <vector>

HINSTANCE AppInstance = nullptr;
HWND MainWindow = nullptr;
HWND MessagePumpWindow = nullptr;
DWORD GuiThreadId = 0;
bool IsSecondInstance = false;
const wchar_t* CommandLine = L"";
std::wstring ModulePath;
HFONT SmallUiFont = nullptr;
HFONT WindowTextFont = nullptr;

HACCEL MainAccelerators = nullptr;
HMENU MainMenu = nullptr;
HMENU TrayMenu = nullptr;
HMENU AnalysisOrderMenu = nullptr;
HMENU VariantMenu = nullptr;
HMENU MoveCommentMenu = nullptr;
HMENU DescriptionLinkMenu = nullptr;
HMENU VariantListMenu = nullptr;

HICON ProgramIconLarge = nullptr;
HICON ProgramIconSmall = nullptr;
HICON BusyIcon = nullptr;
HICON PausedIconLarge = nullptr;
HICON BusyIconFrames[8] = {};

HBRUSH WhiteBrush = nullptr;
HBRUSH LightPanelBrush = nullptr;
HBRUSH GreenBrush = nullptr;
HBRUSH RedBrush = nullptr;
HBRUSH BlueBrush = nullptr;
HPEN WhitePen = nullptr;
HPEN BluePen = nullptr;
HPEN LightPanelPen = nullptr;
HCURSOR SizeAllCursor = nullptr;
HCURSOR HandCursor = nullptr;
HCURSOR ArrowCursor = nullptr;

std::atomic<bool> WindowReady{false};
std::atomic<bool> FirstPaintDone{false};
std::atomic<bool> PaintInProgress{false};
std::atomic<bool> InSizeMove{false};
std::atomic<bool> ShutdownRequested{false};
std::atomic<int> ThreadsLeftAtClose{0};
std::atomic<int> HighlightedField{-1};

bool ProgressPanelEnlarged = false;
int16_t WindowExtraWidth = 0;
int16_t WindowExtraHeight = 0;
bool BoardViewRotated = false;
bool ShowRemainingMoves = false;
bool PlayModeAtStart = true;

std::atomic<bool> RegressionTestRunning{false};
std::atomic<bool> RegressionTestThreadBusy{false};

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

// GetKeyState gives the key as of the message last taken from the queue, not as of this instant;
// the high bit means held down.
bool IsCtrlKeyDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool IsShiftKeyDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void PumpPendingMessages(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Put it back: the program must still leave its message loop.
            PostQuitMessage((int)message.wParam);
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpMainWindowMessages()
{
    // A null window would make PeekMessageW take the messages of every window of the thread, hence
    // the test.
    if (MessagePumpWindow) PumpPendingMessages(MessagePumpWindow);
}

// Pumps before it tests, so bDone sees the effect of messages already waiting. A quit message is
// put back and does not end the loop; bDone alone does.
void PumpMainWindowMessagesUntil(const std::function<bool()>& bDone)
{
    for (;;) {
        PumpMainWindowMessages();
        if (bDone()) return;
        // The flags waited for have no event of their own: the time-out only bounds how late a change that
        // comes without a message is seen.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

namespace {
// -1: no resize waits for the end of a move or size loop; else the bShrink it was asked with.
std::atomic<int> PendingResize{-1};
// Work of the window's thread that waits for the end of the move or size loop.
std::vector<std::function<void()>> WorkAfterSizeMove;
}  // namespace

// InSizeMove must be cleared before this call, or ResizeMainWindow would just park the resize
// again.
void ApplyPendingResize()
{
    // Taking the value and writing -1 in one step means a request is carried out once.
    const int pending = PendingResize.exchange(-1);
    if (pending >= 0) ResizeMainWindow(pending != 0);
    std::vector<std::function<void()>> work;
    // The steps run from a local list, so one that queues more work cannot disturb the loop over
    // them.
    work.swap(WorkAfterSizeMove);
    for (const std::function<void()>& step : work) step();
}

void RunAfterSizeMove(std::function<void()> work)
{
    if (!InSizeMove) {
        work();
        return;
    }
    WorkAfterSizeMove.push_back(std::move(work));
}

void ResizeMainWindow(bool bShrink)
{
    if (!MainWindow) return;
    if (InSizeMove) {
        // A later request overwrites an earlier one: the last size asked for wins.
        PendingResize = bShrink ? 1 : 0;
        return;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(MainWindow, &placement);
    RECT window{}, client{};
    GetWindowRect(MainWindow, &window);
    GetClientRect(MainWindow, &client);
    POINT clientOrigin{0, 0};
    ClientToScreen(MainWindow, &clientOrigin);
    const int frameWidth = clientOrigin.x - window.left;

    int width = 200, height = 80;
    if (!bShrink) {
        if (frameWidth == 5) {
            width = 640;
            height = 557;
        } else {
            // The outer size grows with the border: a border of 8 pixels gives 2 * 8 - 5 = 11, so
            // the window becomes 651 by 568. A border of 5 takes the plain 640 by 557 and leaves
            // the extras as they were.
            const int16_t extra = (int16_t)(2 * frameWidth - 5);
            WindowExtraWidth = WindowExtraHeight = extra;
            width = 640 + extra;
            height = 557 + extra;
        }
    }
    SetWindowPos(MainWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(MainWindow, nullptr, FALSE);
}
