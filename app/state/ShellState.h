// Process-wide state of the Win32 shell: the main window, its menus and icons, and the flags that the message
// loop, the window procedure and the start-up code share. Only the GUI thread changes the window handles.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

extern HINSTANCE AppInstance;
extern HWND MainWindow;
extern HWND MessagePumpWindow;
extern DWORD GuiThreadId;
extern bool IsSecondInstance;
extern const wchar_t* CommandLine;
extern std::wstring ModulePath;
extern HFONT SmallUiFont;
// The font of the texts the window paints without a font of their own (app/state/WindowFonts.h).
extern HFONT WindowTextFont;

extern HACCEL MainAccelerators;
extern HMENU MainMenu;
extern HMENU TrayMenu;
extern HMENU AnalysisOrderMenu;
extern HMENU VariantMenu;
extern HMENU MoveCommentMenu;
extern HMENU DescriptionLinkMenu;
extern HMENU VariantListMenu;

// Icons 300, 301, 302, 303 and the eight frames 311 to 318.
extern HICON ProgramIconLarge;
extern HICON ProgramIconSmall;
extern HICON BusyIcon;
extern HICON PausedIconLarge;
extern HICON BusyIconFrames[8];
inline HICON PausedIconSmall() { return BusyIconFrames[1]; }

extern HBRUSH WhiteBrush;
extern HBRUSH LightPanelBrush;
extern HBRUSH GreenBrush;
extern HBRUSH RedBrush;
extern HBRUSH BlueBrush;
extern HPEN WhitePen;
extern HPEN BluePen;
extern HPEN LightPanelPen;
extern HCURSOR SizeAllCursor;
extern HCURSOR HandCursor;
extern HCURSOR ArrowCursor;

// Set once the menus and the window are built; before that the menu refresh does nothing.
extern std::atomic<bool> WindowReady;
extern std::atomic<bool> FirstPaintDone;
// Set while WM_PAINT draws the full layout (the paint holds the displayed board then). Nothing reads it yet:
// the other writers of the painted state wait for the status lock that the paint holds.
extern std::atomic<bool> PaintInProgress;
// Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE; the program's own resizes wait for it to clear.
extern std::atomic<bool> InSizeMove;
// Set when the window is closing: threads that wait for the GUI give up.
extern std::atomic<bool> ShutdownRequested;
// Threads that had not ended when the close stopped waiting for them (0: every one ended). They may still use
// the problems and the registers, so the program then ends without freeing them.
extern std::atomic<int> ThreadsLeftAtClose;
// The square that a solve's or an analysis' move shown on the board is framed on (its from-field before the
// move, its to-field after it), -1 for none. Set by the thread that shows the move, read by the paint.
extern std::atomic<int> HighlightedField;

extern bool ProgressPanelEnlarged;
extern int16_t WindowExtraWidth;
extern int16_t WindowExtraHeight;
extern bool BoardViewRotated;
extern bool ShowRemainingMoves;
extern bool PlayModeAtStart;

// Regression test state (the test itself comes with the solving commands).
extern std::atomic<bool> RegressionTestRunning;
extern std::atomic<bool> RegressionTestThreadBusy;

// Private messages of the main window.
constexpr UINT WM_KV_CREATE_CONTROLS = WM_USER + 1;
constexpr UINT WM_KV_TRAY_ICON = WM_USER + 2;
constexpr UINT WM_KV_TOGGLE_PROGRESS_PANEL = WM_USER + 3;
// Work handed to the GUI thread by other threads (PostToGuiThread).
constexpr UINT WM_KV_RUN_GUI_TASKS = WM_APP + 1;

constexpr UINT_PTR kRepaintTimerId = 10;
constexpr UINT_PTR kBusyTimerId = 1;
// The program's answer in the move-choice game, started this long after the user's move (one shot).
constexpr UINT_PTR kGameAnswerTimerId = 11;
constexpr UINT kGameAnswerDelayMs = 200;

// Message boxes in the current language, owned by the main window (or by no window before it exists).
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

bool IsCtrlKeyDown();
bool IsShiftKeyDown();

// Dispatches the pending messages of one window (translate, dispatch) until none is left or WM_QUIT is met;
// a WM_QUIT met here is posted again so that the message loop still ends.
void PumpPendingMessages(HWND window);
// The same for the main window; does nothing while no window is set.
void PumpMainWindowMessages();

// Dispatches the main window's messages until `bDone` answers true. Between rounds the thread sleeps in
// MsgWaitForMultipleObjects, which wakes at once on any message (a finishing thread posts its report), so the
// window answers all the while; the wait is no Sleep that would leave its messages lying.
void PumpMainWindowMessagesUntil(const std::function<bool()>& bDone);

// Sets the outer size of the main window: 200 x 80 while loading, else the working size. While the user
// moves or sizes the window (InSizeMove) the size is set only when that loop ends (ApplyPendingResize): the
// window's thread runs the move loop itself, so waiting for its end in here would never return, and pumping
// here would take the loop's own mouse messages from it.
void ResizeMainWindow(bool bShrink);
// Sets the size a ResizeMainWindow asked for during a move or size loop, then runs the work that waited for the
// loop's end (RunAfterSizeMove); called when the loop ends.
void ApplyPendingResize();
// Runs the work at once, or, while the user moves or sizes the window, when that loop ends. Window's thread only.
void RunAfterSizeMove(std::function<void()> work);
