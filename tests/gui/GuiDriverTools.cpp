/*
 * Drives the program under test from outside its process, with window messages, the clipboard and
 * copies of the screen. Failed checks add to the shared Failures count and do not stop the run.
 * Waits go through WaitUntil, which pumps this thread's messages between two tries, so the
 * driver's own windows still get theirs. A position is read by having the window copy it and then
 * reading the clipboard, so whatever the clipboard held before is lost. TProgramRun supplies the
 * process id and main window that the dialog, clipboard and picture helpers work on.
 */
#include "tests/gui/GuiDriverTools.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/program/CommandIds.h"

int Failures = 0;

void Check(bool bOk, const char* what)
{
    std::printf("%s: %s\n", bOk ? "ok  " : "FAIL", what);
    std::fflush(stdout);
    if (!bOk) ++Failures;
}

// Pumps at least once, even for 0 milliseconds. The signed difference keeps the loop right when
// the tick count wraps: with end at 0x10 and now at 0xFFFFFFF0 it is 32, so the wait goes on.
void PumpFor(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    } while ((LONG)(end - GetTickCount()) > 0);
}

bool WaitForWindowIdle(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    // SMTO_NORMAL waits out the whole timeout even when the thread looks hung, as it may during
    // long work; SMTO_ABORTIFHUNG would give up early.
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) return false;
    // The paint is made now, on the window's thread, rather than when its queue runs empty.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

bool WaitForPostedMessages(HWND window, DWORD timeoutMs)
{
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    // The clipboard is not opened while the copy may run (the program would find it busy and say so): its
    // sequence number tells when the copy has begun, and the copy has ended once the window is idle again.
    const DWORD before = GetClipboardSequenceNumber();
    // Posted, not sent: a sent message would overtake the posted ones this wait is meant to stand
    // behind. The sequence number is read after the emptying, which changes it too.
    PostMessageW(window, WM_COMMAND, CMD_COPY_FEN, 0);
    const bool bCopied = WaitUntil([&] { return GetClipboardSequenceNumber() != before; }, timeoutMs);
    return bCopied && WaitForWindowIdle(window, timeoutMs);
}

std::string CopiedPlacement(HWND window)
{
    // Emptied first, so that a copy that does not happen reads as empty text and not as the
    // position copied before.
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COMMAND, CMD_COPY_FEN, 0, SMTO_ABORTIFHUNG, 3000, &result);
    return ClipboardText();
}

bool TakeBackPlayedKey(HWND window, const std::string& before, DWORD timeoutMs)
{
    // A busy clipboard or a copy not yet made reads as no position.
    const auto played = [&] {
        const std::string shown = CopiedPlacement(window);
        // The '<' test drops the "<clipboard busy>" answer, which would otherwise pass for a
        // changed position.
        return !shown.empty() && shown[0] != '<' && shown != before;
    };
    if (!WaitUntil(played, timeoutMs)) return false;
    const auto unframed = [&] {
        TClientShot shot;
        // The rectangle is the whole board, from a8's top left corner (0, 30) to h1's bottom right
        // (400, 430); a single pure red pixel in it counts as a frame.
        return shot.Take(window) && shot.Count(RECT{0, 30, 400, 430}, 0xFF0000) == 0;
    };
    // Each of the three waits has the full timeout, so the call can last about three times
    // timeoutMs.
    if (!WaitUntil(unframed, timeoutMs)) return false;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COMMAND, CMD_MOVE_BACK, 0, SMTO_ABORTIFHUNG, 3000, &result);
    return WaitUntil([&] { return CopiedPlacement(window) == before; }, timeoutMs);
}

// "/tmp/a.cp" becomes "Z:\tmp\a.cp"; a path without a leading slash only has its slashes turned.
// Each byte becomes one character, with no decoding of multi-byte text.
std::wstring ToWindowsPath(const char* path)
{
    std::wstring out;
    for (const char* p = path; *p; ++p) out.push_back(*p == '/' ? L'\\' : (wchar_t)(unsigned char)*p);
    return path[0] == '/' ? L"Z:" + out : out;
}

std::string PointTablebaseAtLoopback(int port)
{
    // A started process inherits this environment, so the call has to come before the TProgramRun
    // that needs the port.
    SetEnvironmentVariableW(L"KV_TEST_TABLEBASE_PORT", std::to_wstring(port).c_str());
    return "TablebaseService=127.0.0.1\r\n";
}

std::wstring MakeProgramFolder(const wchar_t* prefix)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the prefix follows directly.
    const std::wstring folder = std::wstring(temp) + prefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::string ReadFileText(const std::wstring& path)
{
    // All three sharing modes are granted, so a file the program still holds open, such as its
    // log, can be read and the program is not hindered meanwhile.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file and an empty one both read as an empty string.
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

bool WriteFileText(const std::wstring& path, const std::string& text)
{
    // Binary mode keeps the caller's line ends; text mode would turn "\r\n" into "\r\r\n".
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
    return (bool)out;
}

namespace {

struct TDialogSearch {
    DWORD processId;
    HWND owner;
    HWND dialog;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param)
{
    TDialogSearch* search = reinterpret_cast<TDialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 63);
    // The owner must match exactly: a message box raised by a dialog is found with that dialog as
    // owner, not with the main window.
    if (pid == search->processId && lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == search->owner) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindOwnedDialog(DWORD processId, HWND owner)
{
    TDialogSearch search{processId, owner, nullptr};
    EnumWindows(FindDialog, (LPARAM)&search);
    return search.dialog;
}

// A timeout of 0 still looks once, which serves to check that no box is open.
HWND WaitForOwnedDialog(DWORD processId, HWND owner, DWORD timeoutMs)
{
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindOwnedDialog(processId, owner)) != nullptr; }, timeoutMs);
    return dialog;
}

std::wstring WindowText(HWND window)
{
    // The zeroed buffer makes the result empty when the window does not answer, and the limit of
    // 2047 leaves room for the terminator.
    wchar_t text[2048] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 2047, (LPARAM)text, SMTO_ABORTIFHUNG, 3000, &result);
    return text;
}

std::wstring MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

bool AnswerDialog(HWND dialog, int buttonId)
{
    // Posted, so the driver is not held up while the button's handler runs, for instance when that
    // opens another box to be answered.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), (LPARAM)GetDlgItem(dialog, buttonId));
    return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

bool ChooseFileInDialog(HWND dialog, const std::wstring& path)
{
    // The file-name field is a combo box (cmb13) in newer dialogs and an edit (edt1) in older ones.
    bool bTyped = false;
    for (int id : {0x47c, 0x480}) {
        const HWND field = GetDlgItem(dialog, id);
        if (!field) continue;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(field, WM_SETTEXT, 0, (LPARAM)path.c_str(), SMTO_ABORTIFHUNG, 3000, &result);
        bTyped = true;
        break;
    }
    // Without a file-name field nothing is pressed and the dialog stays open.
    return bTyped && AnswerDialog(dialog, IDOK);
}

bool TClientShot::Take(HWND window)
{
    // The window paints straight onto the screen: a shot taken while it paints can show a half-drawn layout.
    // Shots are taken, each once the window's thread has answered (no paint is under way then), until two in
    // a row agree; a panel that solve threads keep repainting may never hold still, and after a second the
    // last shot stands.
    std::vector<uint32_t> previous;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result);
        if (!TakeOnce(window)) return false;
        // The first shot is compared with an empty vector and cannot match, so at least two are
        // taken unless the second has already run out.
        if (m_Pixels == previous || GetTickCount() - start > 1000) return true;
        previous = m_Pixels;
    }
}

bool TClientShot::TakeOnce(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    m_Width = client.right;
    m_Height = client.bottom;
    if (m_Width <= 0 || m_Height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_Width;
    info.bmiHeader.biHeight = -m_Height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, m_Width, m_Height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch its calls; the blit must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    m_Pixels.assign(pixels, pixels + (size_t)m_Width * m_Height);
    // The top byte of a 32-bit pixel carries no colour and may hold anything; cleared, pixels
    // compare equal to plain 0xRRGGBB values.
    for (uint32_t& p : m_Pixels) p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return true;
}

// The right and bottom edges are exclusive and clipped to the picture. Left and top are not
// clipped, so they must not be negative.
long TClientShot::Count(const RECT& rect, uint32_t rgb) const
{
    long count = 0;
    for (int y = rect.top; y < rect.bottom && y < m_Height; ++y)
        for (int x = rect.left; x < rect.right && x < m_Width; ++x)
            if (At(x, y) == rgb) ++count;
    return count;
}

// The order of pixels counts, so hashes are comparable only for rectangles of the same size. A
// rectangle wholly beyond the right or bottom edge gives the start value.
uint64_t TClientShot::Hash(const RECT& rect) const
{
    uint64_t hash = 1469598103934665603ull;
    for (int y = rect.top; y < rect.bottom && y < m_Height; ++y)
        for (int x = rect.left; x < rect.right && x < m_Width; ++x) hash = (hash ^ At(x, y)) * 1099511628211ull;
    return hash;
}

bool TClientShot::SaveBmp(const std::wstring& path) const
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = m_Width;
    info.biHeight = -m_Height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    // Rows of 32-bit pixels need no padding: a 400 by 430 picture gives 54 + 172000 * 4 = 688054
    // bytes.
    file.bfSize = file.bfOffBits + (DWORD)(m_Pixels.size() * 4);
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write((const char*)&file, sizeof file);
    out.write((const char*)&info, sizeof info);
    out.write((const char*)m_Pixels.data(), (std::streamsize)(m_Pixels.size() * 4));
    return (bool)out;
}

// "e4" gives file 4 and rank 3, hence left 200, top 230, right 250, bottom 280. The file letter
// must be lower case.
RECT SquareRect(const char* square)
{
    const int file = square[0] - 'a', rank = square[1] - '1';
    return RECT{50 * file, 380 - 50 * rank, 50 * file + 50, 430 - 50 * rank};
}

namespace {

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

}  // namespace

// After a failed start Window() is null and the destructor has nothing to do, so callers test
// Window() first. If only the window fails to appear, the process still runs and the destructor
// ends it.
TProgramRun::TProgramRun(const std::wstring& program, const std::wstring& folder, const std::wstring& argument,
                         bool bWaitForMenu)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!argument.empty()) commandLine += L" " + argument;
    // Wine's start of a process fails now and then on a loaded machine with an internal error (1359) that the
    // next attempt does not meet: a few attempts before the start counts as failed.
    BOOL bStarted = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !bStarted; ++attempt) {
        if (attempt) Sleep(500);
        // CreateProcessW may write into the command line it is given, so each attempt gets a fresh
        // copy.
        std::wstring line = commandLine;
        bStarted = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                  &startup, &m_Process);
        if (!bStarted) error = GetLastError();
    }
    if (!bStarted) {
        std::printf("FAIL: cannot start %ls (error %lu)\n", program.c_str(), error);
        ++Failures;
        return;
    }
    TTarget target{m_Process.dwProcessId, nullptr};
    const bool bWindow = WaitUntil([&] {
        // Cleared in every round, so a window found earlier and since destroyed is not taken for
        // the current one.
        target.window = nullptr;
        EnumWindows(FindMainWindow, (LPARAM)&target);
        return target.window && (GetMenu(target.window) || !bWaitForMenu);
    }, 30000);
    Check(bWindow, bWaitForMenu ? "main window with its menu bar appears" : "main window appears");
    if (bWindow) m_Window = target.window;
}

bool TProgramRun::WaitForEnd(DWORD timeoutMs)
{
    // The result is kept, so the destructor posts no second WM_CLOSE; the call may be repeated
    // with short timeouts.
    m_bEnded = WaitForSingleObject(m_Process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    return m_bEnded;
}

TProgramRun::~TProgramRun()
{
    if (!m_Process.hProcess) return;
    if (!m_bEnded) {
        if (m_Window) PostMessageW(m_Window, WM_CLOSE, 0, 0);
        m_bEnded = WaitForSingleObject(m_Process.hProcess, 20000) == WAIT_OBJECT_0;
    }
    Check(m_bEnded, "program ends after WM_CLOSE");
    // The forced end uses a code other than 0, so the exit code check below fails as well.
    if (!m_bEnded) TerminateProcess(m_Process.hProcess, 3);
    DWORD exitCode = 99;
    GetExitCodeProcess(m_Process.hProcess, &exitCode);
    Check(exitCode == 0, "exit code 0");
    CloseHandle(m_Process.hThread);
    CloseHandle(m_Process.hProcess);
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr)) return "<clipboard busy>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            // The length is bounded by the block's size, since another program's text may lack its
            // terminator. The copy is made before the clipboard closes, as the block belongs to
            // the clipboard.
            text.assign(chars, strnlen(chars, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool PutClipboardText(const std::string& text)
{
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // Once this succeeds the system owns the block, so it is not freed here.
    const bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return ok;
}
