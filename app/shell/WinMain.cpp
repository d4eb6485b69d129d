// The program entry: everything that exists before the first message, the message loop, and the order of
// shut-down.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/paint/MainWindowPaint.h"
#include "app/paint/PiecePictures.h"
#include "app/model/BoardViewFacts.h"
#include "app/state/GuiThread.h"
#include "app/shell/MessageLoop.h"
#include "platform/Options.h"
#include "platform/ProcessorCount.h"
#include "app/program/ProgramLog.h"
#include "app/state/ShellState.h"
#include "app/state/WindowFonts.h"
#include "app/shell/StartupThread.h"
#include "platform/UserNotice.h"
#include "app/program/TablebaseOptions.h"
#include "app/shell/MainWndProc.h"
#include "app/state/ProblemDisplay.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/RegisterHooks.h"
#include "resources/ResourceIds.h"
#include "search/nodes/Scheduler.h"
#include "solving/progress/ProgressDisplay.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseLookup.h"
#include "tablebase/TablebaseSettings.h"

namespace {

#ifdef KV_TEST_BUILD
// The test build only (the program the window checks drive): the port of the tablebase service comes from the
// environment variable KV_TEST_TABLEBASE_PORT, so that a check can serve answers from a loopback server of its
// own. The program users run asks port 80 of the host its options name and has no such way in.
void ApplyTestTablebasePort()
{
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"KV_TEST_TABLEBASE_PORT", text, 16);
    if (length == 0 || length >= 16) return;
    wchar_t* end = nullptr;
    const unsigned long port = std::wcstoul(text, &end, 10);
    if (*end != 0 || port == 0 || port > 65535) return;
    EngineSettings.Tablebase.Service.Port = (uint16_t)port;
    ReconnectLiChessClient();
}
#endif

constexpr const wchar_t* kInstanceMutexName = L"Local\\RodorereZadivozeByOstrabel";

// Notices of portable code: a message box on the GUI thread, owned by the main window once it exists.
void ShowNoticeBox(const std::wstring& caption, const std::wstring& text)
{
    if (GuiThreadId && !IsGuiThread()) {
        PostToGuiThread([caption, text] { ShowMessage(MainWindow, text, caption, MB_OK | MB_ICONINFORMATION); });
        return;
    }
    ShowMessage(MainWindow, text, caption, MB_OK | MB_ICONINFORMATION);
}

// The global register's questions (the offer to pack a table while it loads): Yes and No, without an owner
// window, on the loading thread itself. Asked on the GUI thread while the loading thread waited for the
// answer, the two threads could hang each other: a repaint on the GUI thread that reads the same type waits
// for its load to end, and the load waits for the box the GUI thread would show. The questions captioned
// "Question" (saving an unpacked table, the offers to pack one) carry the question icon; the one captioned
// "Information" (whether entries may stay packed when memory is short) has none.
bool AskPrecalcQuestionBox(const std::wstring& text, const std::wstring& caption)
{
    const UINT icon = caption == Tr(TMsg::CaptionQuestion) ? MB_ICONQUESTION : 0;
    return ShowMessage(nullptr, text, caption, MB_YESNO | icon) == IDYES;
}

// The registers' messages: a box on the thread that raised it (the one that loads, packs or checks the data),
// without an owner window unless the message belongs to the main window.
void ShowRegisterMessageBox(const std::wstring& text, const std::wstring& caption, TRegisterMessageIcon icon, bool ownedByMainWindow)
{
    UINT flags = MB_OK;
    switch (icon) {
    case TRegisterMessageIcon::Information: flags |= MB_ICONINFORMATION; break;
    case TRegisterMessageIcon::Warning: flags |= MB_ICONWARNING; break;
    case TRegisterMessageIcon::Error: flags |= MB_ICONERROR; break;
    case TRegisterMessageIcon::None: break;
    }
    ShowMessage(ownedByMainWindow ? MainWindow : nullptr, text, caption, flags);
}

// The repaints while a large register table is emptied (every 1,024 buckets, once 600 ms have passed), so that
// the progress display stays alive: the window is invalidated and, on the GUI thread, painted at once. A clear on
// another thread (a solve that starts by clearing its register) only invalidates, and the GUI thread paints when
// it is free: a paint sent from there waits for the GUI thread, which may itself wait for the register being
// cleared (its clear command, a look-up after a move), and the two threads would hang each other.
void RepaintMainWindowWhileClearing()
{
    HWND window = MainWindow;
    if (!window) return;
    InvalidateRect(window, nullptr, FALSE);
    if (IsGuiThread()) SendMessageW(window, WM_PAINT, 0, 0);
}

bool DoesMainWindowExist() { return MainWindow != nullptr; }

// The tablebase client's file messages: the information icon, owned by the main window when one of the window's
// own loads of a cache file raised them (on the GUI thread), by none otherwise, on the thread that raised them.
void ShowTablebaseMessageBox(bool bOwnedByMainWindow, const std::wstring& caption, const std::wstring& text)
{
    if (bOwnedByMainWindow && GuiThreadId && !IsGuiThread()) {
        PostToGuiThread([caption, text] { ShowMessage(MainWindow, text, caption, MB_OK | MB_ICONINFORMATION); });
        return;
    }
    ShowMessage(bOwnedByMainWindow ? MainWindow : nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}

// The three start-up failures stand in English in every language, their caption too: only the captions
// "Information" and "Question" of the start-up follow the language.
void ShowStartFailure(TMsg text) { ShowMessage(nullptr, Tr(text), L"An error occurred", MB_OK | MB_ICONEXCLAMATION); }

std::wstring ReadCurrentFolder() { return GetProgramFolder().wstring(); }

// Its handle is never closed (see wWinMain).
void OpenInstanceMutex()
{
    CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    IsSecondInstance = true;
    EngineSettings.ProgramFolder = ReadCurrentFolder();
    EngineSettings.WarnAboutSecondInstanceOfProgram = (uint8_t)ReadOptionInt(L"WarnAboutSecondInstanceOfProgram", 2);
    if (EngineSettings.WarnAboutSecondInstanceOfProgram > 1) {
        LanguageId = ReadOptionInt(L"LanguageId", 0);
        ShowMessage(nullptr, Tr(TMsg::SecondInstanceNote), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    }
}

void LoadIcons()
{
    ProgramIconLarge = LoadIconW(AppInstance, MAKEINTRESOURCEW(IDI_PROGRAM_LARGE));
    ProgramIconSmall = (HICON)LoadImageW(AppInstance, MAKEINTRESOURCEW(IDI_PROGRAM_SMALL), IMAGE_ICON, 16, 16, 0);
    BusyIcon = LoadIconW(AppInstance, MAKEINTRESOURCEW(IDI_BUSY));
    PausedIconLarge = LoadIconW(AppInstance, MAKEINTRESOURCEW(IDI_PAUSED_LARGE));
    for (int i = 0; i < 8; ++i)
        BusyIconFrames[i] =
            (HICON)LoadImageW(AppInstance, MAKEINTRESOURCEW(IDI_BUSY_FRAME_FIRST + i), IMAGE_ICON, 16, 16, 0);
}

bool RegisterMainWindowClass()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = AppInstance;
    windowClass.hIcon = ProgramIconLarge;
    windowClass.hIconSm = ProgramIconSmall;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

void CreateDrawingObjects()
{
    WhiteBrush = CreateSolidBrush(0x00FFFFFF);
    LightPanelBrush = CreateSolidBrush(0x00EBE3C3);
    GreenBrush = CreateSolidBrush(0x0022CC22);
    RedBrush = CreateSolidBrush(0x000000FF);
    BlueBrush = CreateSolidBrush(0x00FF8080);
    WhitePen = CreatePen(PS_SOLID, 1, 0x00FFFFFF);
    BluePen = CreatePen(PS_SOLID, 1, 0x00F20000);
    LightPanelPen = CreatePen(PS_SOLID, 1, 0x00EBE3C3);
    SizeAllCursor = LoadCursorW(nullptr, IDC_SIZEALL);
    HandCursor = LoadCursorW(nullptr, IDC_HAND);
    ArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
}

void WriteOpenOrCloseLine(const char* text) { WriteLogLine(text, WideToAnsi(ModulePath).c_str()); }

std::wstring ReadModulePath()
{
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, (DWORD)std::size(path));
    return std::wstring(path, length);
}

void ReleaseRegister(TGlobalRegister& globalRegister)
{
    ReleaseGlobalRegisterBuffers(globalRegister, false);
    GlobalRegisterInstance = nullptr;
}

// The whole run after the class is registered; returns the exit code.
int RunMainWindow(int showCommand, TGlobalRegister& globalRegister)
{
    MainWindow = CreateWindowExW(WS_EX_CLIENTEDGE, kMainWindowClass, L"Karvenlode",
                                 WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT, 640, 557,
                                 nullptr, nullptr, AppInstance, nullptr);
    if (!MainWindow) {
        ShowStartFailure(TMsg::ErrorCreatingWindow);
        ReleaseRegister(globalRegister);
        return 1;
    }
    MessagePumpWindow = MainWindow;
    ShowWindow(MainWindow, showCommand);
    UpdateWindow(MainWindow);
    ResizeMainWindow(true);

    TPlatformThread startupThread;
    startupThread.Start(UIInitThreadProc, 0, TThreadPriority::Normal);
    const int exitCode = RunMessageLoop();
    WriteOpenOrCloseLine("Program close (%s)");

    // No thread may outlive the objects it uses: refuse further GUI work and wait for the start-up thread.
    ShutdownRequested = true;
    MainWindow = MessagePumpWindow = nullptr;
    CloseGuiTaskQueue();
    startupThread.Join();
    if (ThreadsLeftAtClose.load()) {
        // A thread that did not end still uses the problems and the registers: freeing them would make it
        // fault, and a destructor that waits for it would hang. The process ends here, with its memory.
        TerminateProcess(GetCurrentProcess(), (UINT)exitCode);
    }
    // The open file keeps its problems: its exit-time destructor deletes them, each with its registers, once
    // this function has returned (no thread that could use them runs any more).
    // A background tablebase look-up uses the client and the cache: it ends within its request's time limit.
    WaitForTablebaseLookupThreads(EngineSettings.Tablebase.Limits.TotalTimeoutMs + 2000);
    ReleaseRegister(globalRegister);
    return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand)
{
    TGlobalRegister globalRegister;
    GlobalRegisterInstance = &globalRegister;

    // The instance mutex stays open for the whole life of the process (the system closes it when the process
    // ends): closed here, an instance started while this one still runs its exit-time destructors would not
    // learn that another one is running.
    OpenInstanceMutex();
    SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);

    InitGuiThread();
    SmallUiFont = MakeSmallUiFont();
    WindowTextFont = MakeWindowTextFont();
    CommandLine = commandLine ? commandLine : L"";
    EngineSettings.ProgramFolder = ReadCurrentFolder();

    SetUserNoticeHook(ShowNoticeBox);
    PrecalcQuestionHook = AskPrecalcQuestionBox;
    RegisterMessageHook = ShowRegisterMessageBox;
    RegisterClipboardHook = CopyTextToClipboard;
    RegisterRepaintHook = RepaintMainWindowWhileClearing;
    RegisterMainWindowHook = DoesMainWindowExist;
    // A scheduler worker's end hands the progress panel that watched it on to its owner's search.
    SetSchedulerWorkerEndHook(&RetargetWatchedSearchState);
    DeveloperKeysHook = [] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; };
    LoadOptions();
    SetTablebaseBoxHook(ShowTablebaseMessageBox);
    // The tablebase service's host (key "TablebaseService"). The window checks run a test build whose port
    // points at a loopback server, so that they run offline and never wait on, or depend on the answers of,
    // the public service.
    ApplyTablebaseOptions(IsSecondInstance);
#ifdef KV_TEST_BUILD
    ApplyTestTablebasePort();
#endif
    ApplyDefaultThreadSettings(PhysicalCoreCount, LogicalProcessorCount);

    ProgramLogPath = GetProgramLogPath().wstring();
    ModulePath = ReadModulePath();
    WriteOpenOrCloseLine("Program opened (%s)");
    FillFigureBitmapIndex(FigureBitmapIndex);

    AppInstance = instance;
    // The two locks made at this point of the start need no step here: the lock of the solving clocks is made
    // plain (spin count 0) on its first use (ClockLock, solving/progress/SolvingClock.cpp), and the schedulers'
    // global lock with spin count 2000 on its first use (GlobalSchedulerLock, search/nodes/Scheduler.cpp); no
    // solve, and so neither of them, runs before the window exists.
    std::srand(GetTickCount());
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    LoadIcons();
    int exitCode = 1;
    if (!RegisterMainWindowClass()) {
        ShowStartFailure(TMsg::CannotRegisterWindow);
        ReleaseRegister(globalRegister);
    } else {
        CreateDrawingObjects();
        if (!LoadBoardBitmaps()) ShowStartFailure(TMsg::ErrorLoadingBitmaps);
        exitCode = RunMainWindow(showCommand, globalRegister);
    }
    return exitCode;
}
