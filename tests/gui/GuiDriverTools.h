// Tools of the GUI test driver: waiting, the program's message boxes and file dialogs, and pictures of the
// client area with counts of given colours per board square.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

extern int Failures;
void Check(bool bOk, const char* what);
void PumpFor(DWORD milliseconds);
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

// The window's thread has finished the message it was handling (a message sent to it is answered only when
// the thread asks for its next one) and has made the paint that was pending. For a dialog answered, a
// command sent or a click sent: what it did is done and painted.
bool WaitForWindowIdle(HWND window, DWORD timeoutMs = 30000);
// Every message posted to the program's main window before this call is handled (tasks of its other threads
// included) and painted: a copy of the position is posted behind them, onto the emptied clipboard. Not while
// the clipboard holds what a check still needs.
bool WaitForPostedMessages(HWND window, DWORD timeoutMs = 30000);

// ctest hands over POSIX paths; Wine reaches them through drive Z:.
// The placement of the position the window shows (its "Copy FEN" onto the emptied clipboard).
std::string CopiedPlacement(HWND window);
// A finished solve plays its first key on the board. Waits until the window shows another position than
// `before` (the key played) and the presentation has ended (no square of the board is framed: until then the
// board takes no click), then takes the move back and waits for `before` again. False when the key was not
// played within the time, or not taken back.
bool TakeBackPlayedKey(HWND window, const std::string& before, DWORD timeoutMs = 30000);

std::wstring ToWindowsPath(const char* path);
// A fresh folder for the program under test in the temporary folder, named prefix_<process>_<ticks>.
std::wstring MakeProgramFolder(const wchar_t* prefix);

// The options line that names the loopback host as the tablebase service, and the port of this machine the
// program under test asks it on: the test build of the program reads the port from the environment, which this
// sets for the programs the driver starts (users' programs ask port 80 of the host their options name).
std::string PointTablebaseAtLoopback(int port);

std::string ReadFileText(const std::wstring& path);
bool WriteFileText(const std::wstring& path, const std::string& text);

// A visible dialog (#32770) of the process owned by the window: message boxes and file dialogs.
HWND FindOwnedDialog(DWORD processId, HWND owner);
HWND WaitForOwnedDialog(DWORD processId, HWND owner, DWORD timeoutMs);
// The text of a message box.
std::wstring MessageBoxText(HWND box);
// Presses a button of a dialog and waits until the dialog has gone.
bool AnswerDialog(HWND dialog, int buttonId);
// Types a path into a file dialog and confirms it.
bool ChooseFileInDialog(HWND dialog, const std::wstring& path);
std::wstring WindowText(HWND window);

// The clipboard's text ("<clipboard busy>" when it cannot be opened), and a text put onto it.
std::string ClipboardText();
bool PutClipboardText(const std::string& text);

// The client area of a window as 32-bit pixels (0x00RRGGBB), row 0 at the top.
class TClientShot {
public:
    bool Take(HWND window);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    uint32_t At(int x, int y) const { return m_Pixels[(size_t)y * m_Width + x]; }
    long Count(const RECT& rect, uint32_t rgb) const;
    uint64_t Hash(const RECT& rect) const;
    bool SaveBmp(const std::wstring& path) const;

private:
    bool TakeOnce(HWND window);
    int m_Width = 0, m_Height = 0;
    std::vector<uint32_t> m_Pixels;
};

// One run of the program in the test's folder, from start to WM_CLOSE (the destructor checks that it ends
// with exit code 0). An argument is handed over as the program's whole command line after its name.
class TProgramRun {
public:
    // Waits for the main window, with its menu bar unless bWaitForMenu is false (a message box at start-up
    // comes before the menus).
    TProgramRun(const std::wstring& program, const std::wstring& folder, const std::wstring& argument = L"",
                bool bWaitForMenu = true);
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    HWND Window() const { return m_Window; }
    DWORD ProcessId() const { return m_Process.dwProcessId; }
    // Waits for the end without closing (after the test closed the window itself).
    bool WaitForEnd(DWORD timeoutMs);

private:
    PROCESS_INFORMATION m_Process{};
    HWND m_Window = nullptr;
    bool m_bEnded = false;
};

// The client rectangle of a board square ("e4"), not rotated: file f at x 50f, rank r at y 380 - 50r.
RECT SquareRect(const char* square);
