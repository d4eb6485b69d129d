// End-to-end test of the tablebase moves in the window: Karvenlode.exe opens a problem file whose position has
// seven men, asks the loopback tablebase server about it and draws its moves with their values in the position
// details list; the answer lands in the problem's ".lichess" file, so a second start shows the list without a
// request; a second instance beside the first asks the server but writes no cache file.
// Usage: TablebaseGuiDriver <Karvenlode.exe> <server port file> <screenshot.bmp>
#include <windows.h>

#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/window/CommandIds.h"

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

template <class TDone>
bool WaitUntil(TDone done, DWORD timeoutMs)
{
    const DWORD end = GetTickCount() + timeoutMs;
    while (!done()) {
        if ((LONG)(end - GetTickCount()) <= 0) return false;
        Sleep(50);
    }
    return true;
}

// One GET on the loopback server; the body, empty on failure.
std::string ServerGet(int port, const std::string& path)
{
    std::string body;
    HINTERNET internet = InternetOpenA("KvGuiDriver", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!internet) return body;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    HINTERNET request = InternetOpenUrlA(internet, url.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (request) {
        char buffer[1024];
        DWORD read = 0;
        while (InternetReadFile(request, buffer, sizeof buffer, &read) && read) body.append(buffer, read);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(internet);
    return body;
}

int RequestCount(int port) { return std::atoi(ServerGet(port, "/count").c_str()); }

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
    if (pid == target->processId && lstrcmpW(className, L"Klasa Okienka") == 0 && IsWindowVisible(window)) {
        target->window = window;
        return FALSE;
    }
    return TRUE;
}

// One run of the program on a problem file, closed when the object goes.
// A problem opens in position-setting mode, where the panel shows the figure palette; going to the problem
// (as the "first problem" command does) shows it in play mode, with the moves and details lists.
void LeavePositionSettingMode(HWND window) { PostMessageW(window, WM_COMMAND, CMD_FIRST_PROBLEM, 0); }

class TProgramRun {
public:
    TProgramRun(const std::wstring& program, const std::wstring& folder, const std::wstring& problemFile)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + program + L"\" " + problemFile;
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &m_Process)) {
            Check(false, "program starts");
            return;
        }
        TTarget target{m_Process.dwProcessId, nullptr};
        const bool bWindow = WaitUntil([&] {
            target.window = nullptr;
            EnumWindows(FindMainWindow, (LPARAM)&target);
            return target.window && GetMenu(target.window);
        }, 30000);
        Check(bWindow, "main window appears");
        if (bWindow) m_Window = target.window;
    }
    ~TProgramRun()
    {
        if (!m_Process.hProcess) return;
        if (m_Window) PostMessageW(m_Window, WM_CLOSE, 0, 0);
        const bool bEnded = WaitForSingleObject(m_Process.hProcess, 20000) == WAIT_OBJECT_0;
        Check(bEnded, "program ends after WM_CLOSE");
        if (!bEnded) TerminateProcess(m_Process.hProcess, 3);
        CloseHandle(m_Process.hThread);
        CloseHandle(m_Process.hProcess);
    }
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    HWND Window() const { return m_Window; }

private:
    PROCESS_INFORMATION m_Process{};
    HWND m_Window = nullptr;
};

struct TListColours {
    long mateInTime = 0;   // 42,171,10
    long mateTooLong = 0;  // 51,63,138
    long drawn = 0;        // 252,173,3
};

bool Near(const unsigned char* bgr, int r, int g, int b)
{
    return std::abs(bgr[2] - r) < 40 && std::abs(bgr[1] - g) < 40 && std::abs(bgr[0] - b) < 40;
}

// Copies the window's client area from the screen into a BMP file and counts the value colours of the details
// list in the panel right of the board.
TListColours CaptureLists(HWND window, const std::wstring& bmpPath)
{
    TListColours colours;
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return colours;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const int stride = ((width * 3 + 3) / 4) * 4;
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 130; y < 470 && y < height; ++y)
        for (int x = 436; x < width; ++x) {
            const unsigned char* p = pixels + y * stride + x * 3;
            if (Near(p, 42, 171, 10)) ++colours.mateInTime;
            if (Near(p, 51, 63, 138)) ++colours.mateTooLong;
            if (Near(p, 252, 173, 3)) ++colours.drawn;
        }
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + stride * height;
    std::ofstream out(bmpPath.c_str(), std::ios::binary);
    out.write((const char*)&file, sizeof file);
    out.write((const char*)&info.bmiHeader, sizeof(BITMAPINFOHEADER));
    out.write((const char*)pixels, (std::streamsize)stride * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colours;
}

bool ShowsTheSevenMenList(const TListColours& colours)
{
    std::printf("      value pixels: mate in time %ld, mate too long %ld, draw %ld\n", colours.mateInTime,
                colours.mateTooLong, colours.drawn);
    return colours.mateInTime > 10 && colours.mateTooLong > 10 && colours.drawn > 10;
}

int CountCacheFiles(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\SavedTmpSyzygyData\\*.lichess").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

void WriteText(const std::wstring& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << text;
}

std::wstring MakeProgramFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvtbgui_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void RemoveProgramFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const std::wstring cache = folder + L"\\SavedTmpSyzygyData";
    HANDLE search = FindFirstFileW((cache + L"\\*.lichess").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do DeleteFileW((cache + L"\\" + found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(cache.c_str());
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini", L"\\seven.cp", L"\\other.cp"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

std::string ProblemFile(const char* fen)
{
    return std::string("UTF-8\n\n1 #11\n{\n\tDescription: Seven men\n\tFEN: ") + fen + "\n}\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: TablebaseGuiDriver <Karvenlode.exe> <server port file> <screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    int port = 0;
    std::ifstream(ToWindowsPath(argv[2]).c_str()) >> port;
    const std::wstring screenshot = ToWindowsPath(argv[3]);
    Check(port > 0, "tablebase test server's port read");
    if (port <= 0) return 1;

    const std::wstring folder = MakeProgramFolder();
    WriteText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                         "TablebaseService=http://127.0.0.1:" + std::to_string(port) + "\r\n");
    WriteText(folder + L"\\seven.cp", ProblemFile("6k1/5rp1/8/8/8/8/P7/1K1Q3R"));
    WriteText(folder + L"\\other.cp", ProblemFile("6k1/5rp1/8/8/8/8/P7/1K1Q2R1"));
    ServerGet(port, "/control?mode=normal&reset=1");

    {
        TProgramRun run(program, folder, L"seven.cp");
        Check(WaitUntil([&] { return CountCacheFiles(folder) == 1; }, 20000), "the answer lands in a .lichess file");
        Check(RequestCount(port) == 1, "one request for the shown position");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            LeavePositionSettingMode(run.Window());
            Sleep(1500);
            Check(ShowsTheSevenMenList(CaptureLists(run.Window(), screenshot)),
                  "details list shows the tablebase moves with their values");
        }
    }

    ServerGet(port, "/control?reset=1");
    {
        TProgramRun run(program, folder, L"seven.cp");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            LeavePositionSettingMode(run.Window());
            Sleep(3000);
            Check(ShowsTheSevenMenList(CaptureLists(run.Window(), screenshot)),
                  "after a restart the list comes from the cache file");
        }
        Check(RequestCount(port) == 0, "after a restart nothing is asked");
    }

    ServerGet(port, "/control?reset=1");
    {
        TProgramRun first(program, folder, L"seven.cp");
        TProgramRun second(program, folder, L"other.cp");
        Check(WaitUntil([&] { return RequestCount(port) >= 1; }, 20000), "the second instance asks the server");
        Sleep(1500);
        Check(CountCacheFiles(folder) == 1, "the second instance writes no cache file");
    }

    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
