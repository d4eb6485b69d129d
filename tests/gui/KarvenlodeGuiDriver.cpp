// End-to-end test of the program's window: starts Karvenlode.exe in a fresh program folder, waits for its
// main window, checks the painted window, switches the languages and reads back a menu text, sends
// accelerator keys, saves a changed value from the options dialog and closes the program. A second start
// in the same folder, after options.ini was changed outside, shows the file's language and values in the
// menus and the options dialog, and Cancel leaves the file as it was.
// Then a third run opens the sample problem file from the command line and works with it as a user would
// (ProblemFileChecks.cpp).
// Usage: KarvenlodeGuiDriver <Karvenlode.exe> <probe hook dll> <screenshot.bmp> <sample_problems.cp> <sample.bmp>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"
#include "tests/gui/BoardEditChecks.h"
#include "tests/gui/ProblemFileChecks.h"
#include "tests/gui/VariantChecks.h"
#include "resources/ResourceIds.h"

namespace {

// The driver's own window receives the hook's answers.
std::wstring ProbeReply;
std::vector<WORD> AcceleratorCommands;

LRESULT CALLBACK DriverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        ProbeReply.assign((const wchar_t*)data->lpData);
        return TRUE;
    }
    if (message == WM_APP + 7) {
        AcceleratorCommands.push_back((WORD)wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TProgramProbe {
public:
    TProgramProbe(HWND target, HWND driver) : m_Target(target), m_Driver(driver) {}

    std::wstring MenuText(UINT idOrPosition, bool bByPosition = false)
    {
        ProbeReply = L"<no answer>";
        PostMessageW(m_Target, RegisterWindowMessageW(L"KvProbeMenuText"),
                     idOrPosition | (bByPosition ? 0x10000 : 0), (LPARAM)m_Driver);
        WaitUntil([] { return ProbeReply != L"<no answer>"; }, 5000);
        return ProbeReply;
    }

    // Sends one key as the keyboard would, with the modifiers held, and returns the accelerator command seen.
    int PressKey(WORD virtualKey, WPARAM modifiers)
    {
        AcceleratorCommands.clear();
        const UINT setKeys = RegisterWindowMessageW(L"KvProbeSetKeys");
        const bool bAlt = (modifiers & 4) != 0;
        PostMessageW(m_Target, setKeys, modifiers, 0);
        PostMessageW(m_Target, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, bAlt ? 0x20000001 : 1);
        PostMessageW(m_Target, bAlt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, bAlt ? 0xE0000001 : 0xC0000001);
        PostMessageW(m_Target, setKeys, 0, 0);
        WaitUntil([] { return !AcceleratorCommands.empty(); }, 3000);
        return AcceleratorCommands.empty() ? -1 : AcceleratorCommands.front();
    }

private:
    HWND m_Target;
    HWND m_Driver;
};

struct TScreenshotCounts {
    long lightSquarePixels = 0;
    long darkSquarePixels = 0;
    long menuBarTextPixels = 0;  // dark pixels in the menu bar's strip: its titles are drawn
};

// Copies the window from the screen into a 24-bit BMP file and counts the board's square colours and the
// menu bar's text pixels in it.
bool CaptureWindow(HWND window, const std::wstring& bmpPath, TScreenshotCounts& counts)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // The menu bar's (last) row lies right above the client area.
    POINT clientOrigin{0, 0};
    ClientToScreen(window, &clientOrigin);
    RECT client{};
    GetClientRect(window, &client);
    const RECT menuBar{clientOrigin.x, clientOrigin.y - GetSystemMetrics(SM_CYMENU), clientOrigin.x + client.right,
                       clientOrigin.y};
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const int stride = ((width * 3 + 3) / 4) * 4;
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    counts = TScreenshotCounts{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + y * stride + x * 3;  // blue, green, red
            if (p[2] == 241 && p[1] == 211 && p[0] == 173) ++counts.lightSquarePixels;
            if (p[2] == 176 && p[1] == 90 && p[0] == 43) ++counts.darkSquarePixels;
            // The rows are stored bottom-up.
            const POINT screenPoint{rect.left + x, rect.top + (height - 1 - y)};
            if (PtInRect(&menuBar, screenPoint) && p[0] < 80 && p[1] < 80 && p[2] < 80)
                ++counts.menuBarTextPixels;
        }
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + stride * height;
    std::ofstream out(std::filesystem::path(bmpPath), std::ios::binary);
    out.write((const char*)&file, sizeof file);
    out.write((const char*)&info.bmiHeader, sizeof(BITMAPINFOHEADER));
    out.write((const char*)pixels, (std::streamsize)stride * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return (bool)out;
}

HOOKPROC HookProcedure(HMODULE library, const char* name)
{
    return reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void RemoveProgramFolder(const std::wstring& folder)
{
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini", L"\\myChessProblems.cp"}) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

int IniInt(const std::wstring& folder, const wchar_t* key)
{
    return (int)GetPrivateProfileIntW(L"chess", key, -1, (folder + L"\\options.ini").c_str());
}

void CheckLanguages(TProgramProbe& probe, HWND target, const std::wstring& folder)
{
    const struct {
        WORD command;
        int language;
        const wchar_t* exitText;
        const wchar_t* firstTitle;
    } languages[] = {{CMD_LANGUAGE_POLISH, 0, L"&Zakończ", L"&Plik"},
                     {CMD_LANGUAGE_UKRAINIAN, 2, L"Ви&хід", L"&Файл"},
                     {CMD_LANGUAGE_ENGLISH, 1, L"E&xit", L"&File"}};
    for (const auto& language : languages) {
        PostMessageW(target, WM_COMMAND, language.command, 0);
        const std::wstring exitText = probe.MenuText(CMD_EXIT);
        const std::wstring title = probe.MenuText(0, true);
        char what[128];
        std::snprintf(what, sizeof what, "language %d: Exit item and File title", language.language);
        Check(exitText == language.exitText && title == language.firstTitle, what);
        std::snprintf(what, sizeof what, "language %d written to options.ini", language.language);
        Check(IniInt(folder, L"LanguageId") == language.language, what);
    }
    Check(probe.MenuText(CMD_OPEN_FILE) == L"Open file with chess problems (.cp) ...\tCtrl+O",
          "menu item carries its shortcut");
}

void CheckAccelerators(TProgramProbe& probe)
{
    const struct {
        WORD key;
        WPARAM modifiers;
        int command;
        const char* name;
    } keys[] = {{VK_F3, 0, ACC_FIND_NEXT, "F3"},
                {VK_F3, 2, ACC_FIND_PREVIOUS, "Shift+F3"},
                {'P', 1, ACC_NO_ACTION_CTRL_P, "Ctrl+P"},
                {VK_HOME, 1, ACC_FIRST_PROBLEM, "Ctrl+Home"},
                {'L', 1, CMD_SHIFT_LEFT, "Ctrl+L"},
                // Disabled items give no command: the only problem is the first one, nothing was viewed
                // before it and nothing can be undone.
                {VK_LEFT, 3, -1, "Ctrl+Shift+Left"},
                {VK_OEM_MINUS, 1, -1, "Ctrl+Minus"},
                {'Z', 1, -1, "Ctrl+Z"}};
    for (const auto& key : keys) {
        const int command = probe.PressKey(key.key, key.modifiers);
        char what[128];
        std::snprintf(what, sizeof what, "accelerator %s gives command %d (got %d)", key.name, key.command, command);
        Check(command == key.command, what);
    }
}

// Opens the options dialog through its menu command and returns it (nullptr when it does not appear).
HWND OpenOptionsDialog(HWND target, DWORD processId)
{
    PostMessageW(target, WM_COMMAND, CMD_OPTIONS, 0);
    return WaitForOwnedDialog(processId, target, 10000);
}

// The text of a control in the program's dialog: WM_GETTEXT is carried across processes, GetWindowText is not.
std::wstring DialogItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 255, (LPARAM)text);
    return text;
}

void ClickAndWaitClosed(HWND dialog, int buttonId, const char* what)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), (LPARAM)GetDlgItem(dialog, buttonId));
    Check(WaitUntil([&] { return !IsWindow(dialog); }, 10000), what);
}

// Dialog to file: a changed ratio saved with "Save settings" lands in options.ini.
void CheckOptionsDialog(HWND target, DWORD processId, const std::wstring& folder)
{
    const HWND dialog = OpenOptionsDialog(target, processId);
    Check(dialog != nullptr, "options dialog opens");
    if (!dialog) return;
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 63);
    Check(lstrcmpW(caption, L"Options") == 0, "options dialog caption in English");
    SendMessageW(GetDlgItem(dialog, IDC_OPT_TEMPREG), WM_SETTEXT, 0, (LPARAM)L"37");
    ClickAndWaitClosed(dialog, IDC_OPT_SAVE, "options dialog closes after Save settings");
    Check(IniInt(folder, L"MaxMemRatioForTempReg") == 37, "options.ini holds the changed ratio");
    Check(IniInt(folder, L"QuickMode") == 1 && IniInt(folder, L"SchedulerLevels") == 5,
          "options.ini holds the other saved keys");
}

// File to dialog: values written into options.ini while the program was closed are what the next start
// shows, in the menus and in the options dialog; Cancel writes nothing.
void CheckOptionsReadBack(TProgramProbe& probe, HWND target, DWORD processId, const std::wstring& folder)
{
    Check(probe.MenuText(0, true) == L"&Файл" && probe.MenuText(CMD_EXIT) == L"Ви&хід",
          "language from options.ini in the menus at start");
    const HWND dialog = OpenOptionsDialog(target, processId);
    Check(dialog != nullptr, "options dialog opens again");
    if (!dialog) return;
    Check(DialogItemText(dialog, IDC_OPT_TEMPREG) == L"23", "dialog shows the ratio from options.ini");
    Check(SendMessageW(GetDlgItem(dialog, IDC_OPT_QUICK_NO), BM_GETCHECK, 0, 0) == BST_CHECKED &&
              SendMessageW(GetDlgItem(dialog, IDC_OPT_QUICK_YES), BM_GETCHECK, 0, 0) == BST_UNCHECKED,
          "dialog shows safe mode from options.ini");
    SendMessageW(GetDlgItem(dialog, IDC_OPT_TEMPREG), WM_SETTEXT, 0, (LPARAM)L"41");
    ClickAndWaitClosed(dialog, IDCANCEL, "options dialog closes after Cancel");
    Check(IniInt(folder, L"MaxMemRatioForTempReg") == 23, "Cancel leaves options.ini as it was");
}

// The probe hooks in the program's GUI thread, for as long as the object lives.
class TProbeHooks {
public:
    TProbeHooks(HMODULE library, HWND target, HWND driver)
    {
        const DWORD thread = GetWindowThreadProcessId(target, nullptr);
        if (library) {
            m_GetMessage =
                SetWindowsHookExW(WH_GETMESSAGE, HookProcedure(library, "KvGetMessageProbe"), library, thread);
            m_CallWnd = SetWindowsHookExW(WH_CALLWNDPROC, HookProcedure(library, "KvCallWndProbe"), library, thread);
        }
        Check(m_GetMessage && m_CallWnd, "probe hooks installed");
        PostMessageW(target, RegisterWindowMessageW(L"KvProbeWatch"), 0, (LPARAM)driver);
    }

    ~TProbeHooks()
    {
        if (m_GetMessage) UnhookWindowsHookEx(m_GetMessage);
        if (m_CallWnd) UnhookWindowsHookEx(m_CallWnd);
    }

    TProbeHooks(const TProbeHooks&) = delete;
    TProbeHooks& operator=(const TProbeHooks&) = delete;

private:
    HHOOK m_GetMessage = nullptr;
    HHOOK m_CallWnd = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::printf("usage: KarvenlodeGuiDriver <Karvenlode.exe> <hook dll> <screenshot.bmp> <sample_problems.cp> "
                    "<sample screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring hookPath = ToWindowsPath(argv[2]);
    const std::wstring screenshot = ToWindowsPath(argv[3]);
    const std::wstring folder = MakeProgramFolder(L"kvgui");

    WNDCLASSW driverClass{};
    driverClass.lpfnWndProc = DriverWndProc;
    driverClass.lpszClassName = L"KvGuiDriver";
    RegisterClassW(&driverClass);
    const HWND driver = CreateWindowW(L"KvGuiDriver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const HMODULE hook = LoadLibraryW(hookPath.c_str());
    Check(hook != nullptr, "probe hook library loads");

    bool bFirstRunUp = false;
    {
        TProgramRun run(program, folder);
        if (run.Window()) {
            bFirstRunUp = true;
            PumpFor(1500);  // the window grows to its working size and paints
            const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
            Check(log.find("Program opened (") != std::string::npos, "log has the opening line");

            TScreenshotCounts counts;
            SetForegroundWindow(run.Window());
            PumpFor(300);
            Check(CaptureWindow(run.Window(), screenshot, counts), "screenshot written");
            std::printf("      board pixels: light %ld, dark %ld; menu bar text pixels %ld\n", counts.lightSquarePixels,
                        counts.darkSquarePixels, counts.menuBarTextPixels);
            Check(counts.lightSquarePixels > 32 * 2500 / 2 && counts.darkSquarePixels > 32 * 2500 / 2,
                  "screenshot shows the board's squares");
            Check(counts.menuBarTextPixels > 300, "screenshot shows the menu bar's titles");

            TProbeHooks hooks(hook, run.Window(), driver);
            TProgramProbe probe(run.Window(), driver);
            CheckLanguages(probe, run.Window(), folder);
            CheckAccelerators(probe);
            // Ctrl+L shifted the starter position one file left; Ctrl+Z takes the edit back, so that the
            // program closes without unsaved changes.
            PostMessageW(run.Window(), WM_COMMAND, CMD_UNDO_EDIT, 0);
            PumpFor(300);
            CheckOptionsDialog(run.Window(), run.ProcessId(), folder);
        }
    }
    const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
    Check(log.find("Program close (") != std::string::npos, "log has the closing line");

    if (bFirstRunUp) {
        // Changed outside the program, as a user would with an editor.
        const std::wstring ini = folder + L"\\options.ini";
        WritePrivateProfileStringW(L"chess", L"MaxMemRatioForTempReg", L"23", ini.c_str());
        WritePrivateProfileStringW(L"chess", L"QuickMode", L"0", ini.c_str());
        WritePrivateProfileStringW(L"chess", L"LanguageId", L"2", ini.c_str());
        TProgramRun run(program, folder);
        if (run.Window()) {
            TProbeHooks hooks(hook, run.Window(), driver);
            TProgramProbe probe(run.Window(), driver);
            CheckOptionsReadBack(probe, run.Window(), run.ProcessId(), folder);
        }
    }

    RunProblemFileChecks(program, folder, ToWindowsPath(argv[4]), ToWindowsPath(argv[5]));
    RunVariantChecks(program, folder);
    if (argc > 6) {
        // The diagram's position is written beside it, in a file of the same name ending in ".fen".
        std::string fen = ReadFileText(ToWindowsPath(argv[6]) + L".fen");
        while (!fen.empty() && (fen.back() == '\n' || fen.back() == '\r')) fen.pop_back();
        RunBoardEditChecks(program, folder, ToWindowsPath(argv[6]), fen);
    }

    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
