#include "app/shell/MainWndProc.h"

#include "app/shell/BoardMouse.h"

#include "platform/LanguageTexts.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/BusyIndicator.h"
#include "app/state/GuiThread.h"
#include "platform/Options.h"
#include "app/state/ShellState.h"
#include "app/commands/CommandTable.h"
#include "app/state/WindowMessages.h"
#include "app/state/WindowUtils.h"
#include "solving/progress/ProgressHover.h"
#include "app/board/BoardCommands.h"
#include "problems/ProblemContext.h"
#include "solving/control/SolvingControl.h"
#include "app/state/ProblemDisplay.h"
#include "solving/progress/StatusText.h"

const wchar_t* const kMainWindowClass = L"Klasa Okienka";

namespace {

bool ScalingWarningShown = false;
bool CursorIsHand = false;
bool MouseMoveBusy = false;

void ShowScalingWarningOnce()
{
    if (!DisplayScalingDetected || ScalingWarningShown || EngineSettings.ScalingWarningDismissed) return;
    // Set before the box opens: messages dispatched while it is open must not show it again.
    ScalingWarningShown = true;
    if (ShowMessage(MainWindow, Tr(TMsg::ScalingWarning), Tr(TMsg::CaptionInformation),
                    MB_YESNO | MB_ICONINFORMATION) == IDNO) {
        EngineSettings.ScalingWarningDismissed = true;
        WriteOptionValue(L"ScalingWarningDismissed");
    }
}

LRESULT DefaultTreatment(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (GetPriorityClass(GetCurrentProcess()) != BELOW_NORMAL_PRIORITY_CLASS) Sleep(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void OnGetMinMaxInfo(LPARAM lParam)
{
    if (!lParam) return;
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMaxSize.x = 652;
    info->ptMaxSize.y = 651;
}

void OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The system uses the four low bits of wParam itself (a minimise from the title-bar button carries
    // them), so the command is compared without them; a comparison of the whole low word would miss it.
    if ((wParam & 0xFFF0) == SC_MINIMIZE && EngineSettings.MinimizeToTray != 0 && (EngineSettings.MinimizeToTray == 1 || IsCtrlKeyDown())) {
        HideWindowToTray(window);
        return;
    }
    DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
}

void OnTimer(WPARAM timerId)
{
    if (timerId == kRepaintTimerId) InvalidateRect(MainWindow, nullptr, FALSE);
    if (timerId == kGameAnswerTimerId) {
        KillTimer(MainWindow, kGameAnswerTimerId);
        // The answer to the user's move in the move-choice game, due 200 ms after that move: a solve for one
        // solution. Two conditions guard it. The shown problem must still be a game: the user may have gone to
        // another problem meanwhile, and the answer would then start an unasked solve of a problem that is no
        // game. And the problem must not be busy (a solve, a play or a presentation under way): the start would
        // then resume a paused one or meet a running one, neither of which the user asked for.
        if (CurrentProblem && CurrentProblem->Type == PT_GAME && !IsShownProblemBusy()) StartSolving(false);
    }
}

// The link cursor, the hovered thread line and the drag of a figure.
void OnMouseMove(HWND window, LPARAM lParam)
{
    // The whole move runs under the status lock, the lock the paint and the progress reports hold too.
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    bool bHoverChanged = false;
    const bool bOnPanel = HitTestProgressPanel(x, y, bHoverChanged);
    // A thread line newly under the mouse (or no longer) shows its position on the main board: repainted.
    if (bHoverChanged) InvalidateRect(window, nullptr, FALSE);
    // Over the progress panel no link and no drag is tracked.
    if (bOnPanel) return;
    if (MouseMoveBusy) return;
    MouseMoveBusy = true;
    bool bOverLink = false;
    for (const RECT& rect : DescriptionLinkRects)
        if (IsPointInRect(rect, x, y)) bOverLink = true;
    if (bOverLink != CursorIsHand) {
        CursorIsHand = bOverLink;
        const HCURSOR cursor = bOverLink ? HandCursor : ArrowCursor;
        SetCursor(cursor);
        SetClassLongPtrW(window, GCLP_HCURSOR, (LONG_PTR)cursor);
    }
    try {
        TrackDragOnMouseMove(x, y);
    } catch (...) {
        // A failure while testing the dragged move leaves the drag as it was.
    }
    MouseMoveBusy = false;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ShowScalingWarningOnce();
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: OnPaint(window); return 0;
    case WM_CLOSE: OnCloseRequest(window); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(lParam); return 0;
    case WM_COMMAND: OnCommand(window, wParam, lParam); return 0;
    case WM_SYSCOMMAND: OnSysCommand(window, wParam, lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, lParam); return 0;
    case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); return 0;
    case WM_LBUTTONUP: OnBoardButtonUp((short)LOWORD(lParam), (short)HIWORD(lParam), false); return 0;
    case WM_MBUTTONUP: OnBoardButtonUp((short)LOWORD(lParam), (short)HIWORD(lParam), true); return 0;
    case WM_RBUTTONDOWN: OnRightButtonDown(lParam); return 0;
    // Swallowed, so that the default handling does not see it; it only marks the press, whose release on the
    // start button must not start again the solve that the first click stopped.
    // The class asks for double clicks; the second press is swallowed here, and its release acts as any other.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_ENTERSIZEMOVE: InSizeMove = true; return 0;
    case WM_EXITSIZEMOVE:
        InSizeMove = false;
        // The resizes and the start-up work asked for during the move or size loop waited for its end: the
        // size set inside the loop would only take effect when it ends, so they run now. Without this they
        // would wait for some later message and the window would keep its old layout meanwhile.
        ApplyPendingResize();
        return 0;
    case WM_KV_CREATE_CONTROLS: OnCreateControls(GetControlRect); return 0;
    case WM_KV_TRAY_ICON: ShowTrayMenu(window, message, wParam, lParam); return 0;
    case WM_KV_TOGGLE_PROGRESS_PANEL: ToggleProgressPanelSize(true); return 0;
    // The work other threads hand to the GUI thread: only this thread may touch the window's objects (menus,
    // controls, the shown problem), which have no locks; done from a solve or start-up thread it would race
    // with the messages this thread answers meanwhile.
    case WM_KV_RUN_GUI_TASKS: RunPendingGuiTasks(); return 0;
    default: return DefaultTreatment(window, message, wParam, lParam);
    }
}
