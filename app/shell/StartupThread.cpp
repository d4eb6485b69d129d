#include "app/shell/StartupThread.h"

#include "app/files/ProblemDisplay.h"
#include "app/shell/GuiThread.h"
#include "app/shell/Options.h"
#include "app/shell/ShellState.h"
#include "app/window/MenuBuilder.h"
#include "app/window/MenuState.h"
#include "app/window/WindowMessages.h"

namespace {

// The window part of start-up, on the GUI thread: menus, accelerators, the working size and the controls.
void FinishStartupOnGuiThread()
{
    if (!MainWindow || ShutdownRequested) return;
    KillTimer(MainWindow, kRepaintTimerId);
    BuildMenusAndAccelerators();
    SetMenu(MainWindow, MainMenu);
    WindowReady = true;
    ResizeMainWindow(false);
    UpdateWindow(MainWindow);
    RECT window{};
    GetWindowRect(MainWindow, &window);
    if (window.right - window.left < 640 || window.bottom - window.top < 557)
        PostMessageW(MainWindow, WM_KV_TOGGLE_PROGRESS_PANEL, 0, 0);
    OnCreateControls();
    // Showing the main variant comes with the variants.
    if (!ProgressPanelEnlarged) ToggleProgressPanelSize(true);
    PlayModeAtStart = false;
}

}  // namespace

void UIInitThreadProc()
{
    PostToGuiThread([] {
        if (MainWindow) SetTimer(MainWindow, kRepaintTimerId, 250, nullptr);
    });
    // Only a file named on the command line is read for now; the default problem file comes with the problem
    // file commands.
    LoadStartupProblemFile(CommandLine);
    PostToGuiThread(FinishStartupOnGuiThread);
}
