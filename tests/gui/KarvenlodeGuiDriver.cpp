// End-to-end test of the program's window: starts Karvenlode.exe in a fresh program folder, waits for its
// main window, checks the painted window, switches the languages and reads back a menu text, saves a changed
// value from the options dialog, sends accelerator keys and closes the program.
// Usage: KarvenlodeGuiDriver <Karvenlode.exe> <probe hook dll> <screenshot.bmp>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Failures = 0;

void Check(bool bOk, const char* what)
{
    std::printf("%s: %s\n", bOk ? "ok  " : "FAIL", what);
    std::fflush(stdout);
    if (!bOk) ++Failures;
}

// ctest hands over POSIX paths; Wine reaches them through drive Z:.
std::wstring ToWindowsPath(const char* path)
{
    std::wstring out;
    for (const char* p = path; *p; ++p) out.push_back(*p == '/' ? L'\\' : (wchar_t)(unsigned char)*p);
    return path[0] == '/' ? L"Z:" + out : out;
}

std::string ReadFileText(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

struct TTarget {
    DWORD processId = 0;
    HWND window = nullptr;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param)
{
    TTarget* target = reinterpret_cast<TTarget*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 63);
    if (pid == target->processId && lstrcmpW(className, L"Klasa Okienka") == 0) {
        target->window = window;
        return FALSE;
    }
    return TRUE;
}

struct TDialogSearch {
    DWORD processId;
    HWND owner;
    HWND dialog;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM param)
{
    TDialogSearch* search = reinterpret_cast<TDialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 63);
    if (pid == search->processId && lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == search->owner) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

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

void PumpFor(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    } while ((LONG)(end - GetTickCount()) > 0);
}

template <class TDone>
bool WaitUntil(TDone done, DWORD timeoutMs)
{
    const DWORD end = GetTickCount() + timeoutMs;
    while (!done()) {
        if ((LONG)(end - GetTickCount()) <= 0) return false;
        PumpFor(20);
    }
    return true;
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

// Copies the window from the screen into a 24-bit BMP file and counts the board's square colours in it.
bool CaptureWindow(HWND window, const std::wstring& bmpPath, long& lightPixels, long& darkPixels)
{
    RECT rect{};
    GetWindowRect(window, &rect);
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
    lightPixels = darkPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + y * stride + x * 3;  // blue, green, red
            if (p[2] == 240 && p[1] == 217 && p[0] == 181) ++lightPixels;
            if (p[2] == 181 && p[1] == 136 && p[0] == 99) ++darkPixels;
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

std::wstring MakeProgramFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvgui_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void RemoveProgramFolder(const std::wstring& folder)
{
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini"}) DeleteFileW((folder + name).c_str());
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
    } languages[] = {{285, 0, L"&Zakończ", L"&Plik"}, {287, 2, L"Ви&хід", L"&Файл"}, {286, 1, L"E&xit", L"&File"}};
    for (const auto& language : languages) {
        PostMessageW(target, WM_COMMAND, language.command, 0);
        const std::wstring exitText = probe.MenuText(129);
        const std::wstring title = probe.MenuText(0, true);
        char what[128];
        std::snprintf(what, sizeof what, "language %d: Exit item and File title", language.language);
        Check(exitText == language.exitText && title == language.firstTitle, what);
        std::snprintf(what, sizeof what, "language %d written to options.ini", language.language);
        Check(IniInt(folder, L"LanguageId") == language.language, what);
    }
    Check(probe.MenuText(122) == L"Open file with chess problems (.cp) ...\tCtrl+O", "menu item carries its shortcut");
}

void CheckAccelerators(TProgramProbe& probe)
{
    const struct {
        WORD key;
        WPARAM modifiers;
        int command;
        const char* name;
    } keys[] = {{VK_F3, 0, 653, "F3"},
                {VK_F3, 2, 673, "Shift+F3"},
                {'P', 1, 635, "Ctrl+P"},
                {VK_LEFT, 3, 146, "Ctrl+Shift+Left"},
                {VK_OEM_MINUS, 1, 167, "Ctrl+Minus"},
                {'Z', 1, 208, "Ctrl+Z"}};
    for (const auto& key : keys) {
        const int command = probe.PressKey(key.key, key.modifiers);
        char what[128];
        std::snprintf(what, sizeof what, "accelerator %s gives command %d (got %d)", key.name, key.command, command);
        Check(command == key.command, what);
    }
}

void CheckOptionsDialog(HWND target, DWORD processId, const std::wstring& folder)
{
    PostMessageW(target, WM_COMMAND, 170, 0);
    TDialogSearch search{processId, target, nullptr};
    WaitUntil([&] {
        search.dialog = nullptr;
        EnumWindows(FindOwnedDialog, (LPARAM)&search);
        return search.dialog != nullptr;
    }, 10000);
    Check(search.dialog != nullptr, "options dialog opens");
    if (!search.dialog) return;
    wchar_t caption[64] = {};
    GetWindowTextW(search.dialog, caption, 63);
    Check(lstrcmpW(caption, L"Options") == 0, "options dialog caption in English");
    SendMessageW(GetDlgItem(search.dialog, 951), WM_SETTEXT, 0, (LPARAM)L"37");
    PostMessageW(search.dialog, WM_COMMAND, MAKEWPARAM(955, BN_CLICKED), (LPARAM)GetDlgItem(search.dialog, 955));
    const HWND dialog = search.dialog;
    Check(WaitUntil([&] { return !IsWindow(dialog); }, 10000), "options dialog closes after Save settings");
    Check(IniInt(folder, L"MaxMemRatioForTempReg") == 37, "options.ini holds the changed ratio");
    Check(IniInt(folder, L"QuickMode") == 1 && IniInt(folder, L"SchedulerLevels") == 5,
          "options.ini holds the other saved keys");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: KarvenlodeGuiDriver <Karvenlode.exe> <hook dll> <screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring hookPath = ToWindowsPath(argv[2]);
    const std::wstring screenshot = ToWindowsPath(argv[3]);
    const std::wstring folder = MakeProgramFolder();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        std::printf("FAIL: cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    TTarget target{process.dwProcessId, nullptr};
    const bool bWindow = WaitUntil([&] {
        target.window = nullptr;
        EnumWindows(FindMainWindow, (LPARAM)&target);
        return target.window && GetMenu(target.window);
    }, 30000);
    Check(bWindow, "main window with its menu bar appears");
    if (bWindow) {
        PumpFor(1500);  // the window grows to its working size and paints
        const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
        Check(log.find("Program opened (") != std::string::npos, "log has the opening line");

        long light = 0, dark = 0;
        SetForegroundWindow(target.window);
        PumpFor(300);
        Check(CaptureWindow(target.window, screenshot, light, dark), "screenshot written");
        std::printf("      board pixels: light %ld, dark %ld\n", light, dark);
        Check(light > 32 * 2500 * 3 / 4 && dark > 32 * 2500 * 3 / 4, "screenshot shows the board's squares");

        WNDCLASSW driverClass{};
        driverClass.lpfnWndProc = DriverWndProc;
        driverClass.lpszClassName = L"KvGuiDriver";
        RegisterClassW(&driverClass);
        HWND driver = CreateWindowW(L"KvGuiDriver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        HMODULE hook = LoadLibraryW(hookPath.c_str());
        Check(hook != nullptr, "probe hook library loads");
        const DWORD thread = GetWindowThreadProcessId(target.window, nullptr);
        HHOOK getMessage = hook ? SetWindowsHookExW(WH_GETMESSAGE, HookProcedure(hook, "KvGetMessageProbe"), hook,
                                                    thread)
                                : nullptr;
        HHOOK callWnd = hook ? SetWindowsHookExW(WH_CALLWNDPROC, HookProcedure(hook, "KvCallWndProbe"), hook, thread)
                             : nullptr;
        Check(getMessage && callWnd, "probe hooks installed");
        TProgramProbe probe(target.window, driver);
        PostMessageW(target.window, RegisterWindowMessageW(L"KvProbeWatch"), 0, (LPARAM)driver);

        CheckLanguages(probe, target.window, folder);
        CheckAccelerators(probe);
        CheckOptionsDialog(target.window, process.dwProcessId, folder);

        if (getMessage) UnhookWindowsHookEx(getMessage);
        if (callWnd) UnhookWindowsHookEx(callWnd);
        PostMessageW(target.window, WM_CLOSE, 0, 0);
    }
    const bool bEnded = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    Check(bEnded, "program ends after WM_CLOSE");
    if (!bEnded) TerminateProcess(process.hProcess, 3);
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(exitCode == 0, "exit code 0");
    const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
    Check(log.find("Program close (") != std::string::npos, "log has the closing line");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
