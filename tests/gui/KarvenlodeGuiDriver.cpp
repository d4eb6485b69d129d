// End-to-end test of the program's window: starts Karvenlode.exe in a fresh program folder, waits for its
// main window, checks the painted window, switches the languages and reads back a menu text, sends
// accelerator keys, saves a changed value from the options dialog and closes the program. A second start
// in the same folder, after options.ini was changed outside, shows the file's language and values in the
// menus and the options dialog, and Cancel leaves the file as it was.
// Then a third run opens the sample problem file from the command line and works with it as a user would
// (ProblemFileChecks.cpp).
// Usage: KarvenlodeGuiDriver <Karvenlode.exe> <probe hook dll> <screenshot.bmp> <sample_problems.cp> <sample.bmp>
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"
#include "tests/gui/BoardEditChecks.h"
#include "tests/gui/ProblemFileChecks.h"
#include "tests/gui/VariantChecks.h"
#include "resources/ResourceIds.h"

namespace {

// The driver's own window receives the hook's answers.
std::wstring ProbeReply;
std::vector<WORD> AcceleratorCommands;
// The addresses the program handed to the shell, while the hook redirects them here.
std::vector<std::wstring> ShellOpened;

LRESULT CALLBACK DriverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->dwData == 2) ShellOpened.emplace_back((const wchar_t*)data->lpData);
        else ProbeReply.assign((const wchar_t*)data->lpData);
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

    // The state bits of a menu item (MF_GRAYED, MF_CHECKED ...); 0xFFFFFFFF when the item or the answer is missing.
    UINT MenuState(UINT id)
    {
        ProbeReply = L"<no answer>";
        PostMessageW(m_Target, RegisterWindowMessageW(L"KvProbeMenuState"), id, (LPARAM)m_Driver);
        WaitUntil([] { return ProbeReply != L"<no answer>"; }, 5000);
        return ProbeReply == L"<no answer>" ? 0xFFFFFFFFu : (UINT)wcstoul(ProbeReply.c_str(), nullptr, 10);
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

    HWND Target() const { return m_Target; }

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
                // Disabled items give no command: nothing can be undone yet, the only problem is the first
                // one and nothing was viewed before it. Escape is no accelerator at all (it closes the editors).
                {'Z', 1, -1, "Ctrl+Z"},
                {VK_LEFT, 3, -1, "Ctrl+Shift+Left"},
                {VK_OEM_MINUS, 1, -1, "Ctrl+Minus"},
                {VK_ESCAPE, 0, -1, "Escape"},
                {'L', 1, CMD_SHIFT_LEFT, "Ctrl+L"},
                // The shift is an edit of the position: now Ctrl+Z takes it back.
                {'Z', 1, CMD_UNDO_EDIT, "Ctrl+Z after an edit"},
                // Its own command, not the number box of Ctrl+G.
                {'G', 3, ACC_SELECT_FROM_LIST, "Ctrl+Shift+G"}};
    DWORD processId = 0;
    GetWindowThreadProcessId(probe.Target(), &processId);
    for (const auto& key : keys) {
        const int command = probe.PressKey(key.key, key.modifiers);
        char what[128];
        std::snprintf(what, sizeof what, "accelerator %s gives command %d (got %d)", key.name, key.command, command);
        Check(command == key.command, what);
        // Before any search F3 and Shift+F3 say that no problem matches; the box is answered.
        if (key.command == ACC_FIND_NEXT || key.command == ACC_FIND_PREVIOUS) {
            const HWND box = WaitForOwnedDialog(processId, probe.Target(), 10000);
            std::snprintf(what, sizeof what, "%s before any search says that no problem matches", key.name);
            Check(box && MessageBoxText(box).find(L"No problem found that matches search criteria") == 0, what);
            if (box) AnswerDialog(box, IDOK);
        }
    }
}

// Menu items say what they do and show the state they have: the shortcuts as the menus name them, the problem
// types the engine cannot solve disabled (not greyed), the direct mate ticked.
void CheckMenuItems(TProgramProbe& probe)
{
    const struct {
        UINT id;
        const wchar_t* text;
    } items[] = {{CMD_SAVE_FILE, L"&Save changes\tCtrl + S"},
                 {CMD_STOP, L"&Stop solving"},
                 {CMD_PREVIOUS_PROBLEM, L"&Previous problem\tLeft arrow"},
                 {CMD_SOLVE_ALL, L"Find &all solutions(right click on Start button)\tShift+F5"},
                 {CMD_TYPE_DIRECT_MATE, L"Two-,Three-/Moremover"},
                 {CMD_TYPE_SELFMATE, L"Selfmate"},
                 {CMD_LANGUAGE_UKRAINIAN, L"\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a&\u0430"}};
    for (const auto& item : items) {
        const std::wstring text = probe.MenuText(item.id);
        char what[160];
        std::snprintf(what, sizeof what, "menu item %u reads \"%ls\" (got \"%ls\")", item.id, item.text, text.c_str());
        Check(text == item.text, what);
    }
    // The self-mate and the help-mate cannot be chosen but show normally: disabled without greying.
    for (UINT id : {CMD_TYPE_SELFMATE, CMD_TYPE_HELPMATE}) {
        char what[96];
        std::snprintf(what, sizeof what, "problem type %u is disabled, not greyed and not ticked", id);
        const UINT state = probe.MenuState(id);
        Check(state != 0xFFFFFFFFu && (state & MF_DISABLED) && !(state & MF_GRAYED) && !(state & MF_CHECKED), what);
    }
    const UINT mate = probe.MenuState(CMD_TYPE_DIRECT_MATE);
    Check(mate != 0xFFFFFFFFu && (mate & MF_CHECKED) && !(mate & MF_GRAYED), "the direct mate is ticked");
    // The items with a picture beside them; an item of another command has none.
    for (UINT id : {CMD_SOLVE, CMD_STOP, CMD_BEST_DEFENCE, CMD_ROTATE_VIEW, CMD_SAVE_FILE, CMD_NEXT_PROBLEM, CMD_OPTIONS, CMD_ADD_TAG}) {
        char what[96];
        std::snprintf(what, sizeof what, "menu item %u has its picture", id);
        Check(probe.MenuState(id | 0x10000) == 1, what);
    }
    Check(probe.MenuState(CMD_TYPE_DIRECT_MATE | 0x10000) == 0, "an item without a picture has none");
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
    // 100 threads become 64; on 3 levels that is too many threads: refused, and the dialog stays.
    const HWND threads = GetDlgItem(dialog, IDC_OPT_THREADS);
    const HWND levels = GetDlgItem(dialog, IDC_OPT_LEVELS);
    const std::wstring threadsBefore = DialogItemText(dialog, IDC_OPT_THREADS);
    const std::wstring levelsBefore = DialogItemText(dialog, IDC_OPT_LEVELS);
    SendMessageW(threads, WM_SETTEXT, 0, (LPARAM)L"100");
    SendMessageW(levels, WM_SETTEXT, 0, (LPARAM)L"3");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    const HWND refusal = WaitForOwnedDialog(processId, dialog, 5000);
    const std::wstring refusalText = refusal ? MessageBoxText(refusal) : L"";
    std::printf("      at 100 threads on 3 levels: %ls\n", refusalText.c_str());
    Check(refusalText.find(L"Too many threads and/or multithreading levels.") != std::wstring::npos,
          "100 threads per level on 3 levels are refused");
    if (refusal) AnswerDialog(refusal, IDOK);
    Check(WaitForWindowIdle(dialog) && IsWindow(dialog), "the options dialog stays open after the refusal");
    SendMessageW(levels, WM_SETTEXT, 0, (LPARAM)levelsBefore.c_str());
    SendMessageW(threads, WM_SETTEXT, 0, (LPARAM)threadsBefore.c_str());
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

// The problem file as a user works with it: edits and pastes undone with Ctrl+Z, a paste that replaces the
// position and its answer, a promotion chosen, Save as in the file's own folder, the status line in the
// language chosen, and the help items that answer.
class TWindowUser {
public:
    TWindowUser(TProgramRun& run) : m_Run(run) {}

    HWND Window() const { return m_Run.Window(); }
    DWORD ProcessId() const { return m_Run.ProcessId(); }
    void Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(Window(), message, wParam, lParam, SMTO_NORMAL, 5000, &result);
    }
    void Command(WORD id) { Send(WM_COMMAND, id, 0); }
    static LPARAM Centre(const char* square)
    {
        const RECT r = SquareRect(square);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Click(LPARAM point) { Send(WM_LBUTTONDOWN, MK_LBUTTON, point), Send(WM_LBUTTONUP, 0, point); }

    std::string Placement()
    {
        if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
        Command(CMD_COPY_FEN);
        return ClipboardText();
    }
    static bool PutText(const std::string& text) { return PutClipboardText(text); }
    // A message box of the program: its text, answered with OK; empty when none came.
    std::wstring AnswerMessage(DWORD timeoutMs)
    {
        const HWND box = WaitForOwnedDialog(m_Run.ProcessId(), Window(), timeoutMs);
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        AnswerDialog(box, IDOK);
        return text;
    }
    uint64_t StatusHash()
    {
        TClientShot shot;
        shot.Take(Window());
        return shot.Hash(RECT{57, 471, 550, 500});
    }
    // The popup menu the program shows (a promotion's choice), or nullptr.
    HWND WaitForPopupMenu(DWORD timeoutMs)
    {
        HWND found = nullptr;
        WaitUntil([&] {
            found = nullptr;
            for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                if (process == m_Run.ProcessId() && IsWindowVisible(w)) found = w;
            }
            return found != nullptr;
        }, timeoutMs);
        return found;
    }
    // Drags the pawn to its promotion square and lets go in one quarter of it, 10 pixels in from its corner.
    void Promote(const char* from, const char* to, bool bRight, bool bUpper)
    {
        const RECT r = SquareRect(to);
        const LPARAM point = MAKELPARAM(bRight ? r.right - 10 : r.left + 10, bUpper ? r.top + 10 : r.bottom - 10);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Centre(from));
        Send(WM_MOUSEMOVE, MK_LBUTTON, point);
        Send(WM_LBUTTONUP, 0, point);
    }

private:
    TProgramRun& m_Run;
};

constexpr const char* kSampleOne = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2";
constexpr const char* kSampleTwo = "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8";

// The language switch gives the menus their texts and repaints; the status line keeps what it says until the
// next status change.
void CheckStatusLanguage(TWindowUser& u)
{
    const uint64_t english = u.StatusHash();
    u.Command(CMD_LANGUAGE_POLISH);
    Check(WaitForWindowIdle(u.Window()) && u.StatusHash() == english, "the language switch leaves the status line as it is");
    u.Command(CMD_LANGUAGE_ENGLISH);
    Check(WaitForWindowIdle(u.Window()) && u.StatusHash() == english, "and so does the switch back");
}

void CheckUndoOfEditsAndPastes(TWindowUser& u, TProgramProbe& probe)
{
    Check(u.Placement() == kSampleOne, "problem 1 of the sample file is shown");
    // The sample opens in position-setting mode: the white queen of the palette onto the empty a8.
    u.Click(MAKELPARAM(430 + 32 + 16, 43));
    u.Click(TWindowUser::Centre("a8"));
    Check(u.Placement() == std::string("Q4R2") + (kSampleOne + 3), "a queen placed from the palette");
    Check(probe.PressKey('Z', 1) == CMD_UNDO_EDIT, "Ctrl+Z is there after a palette placement");
    Check(u.Placement() == kSampleOne, "Ctrl+Z takes the queen away");

    Check(TWindowUser::PutText("4k3/8/8/8/8/3K4/3R4/8 w - - 0 1"), "FEN put on the clipboard");
    // Sent: it returns once the paste is made (a message box would hold it until the send gives up).
    u.Command(CMD_PASTE);
    Check(u.AnswerMessage(0).empty(), "the FEN pastes without a message");
    Check(u.Placement() == "4k3/8/8/8/8/3K4/3R4/8", "the pasted FEN is shown");
    Check(probe.PressKey('Z', 1) == CMD_UNDO_EDIT, "Ctrl+Z is there after a paste");
    Check(u.Placement() == kSampleOne, "Ctrl+Z brings the problem's own position back");
    Check(probe.PressKey('Y', 1) == CMD_REDO_EDIT, "Ctrl+Y is there after the undo");
    Check(u.Placement() == "4k3/8/8/8/8/3K4/3R4/8", "Ctrl+Y pastes it again");
}

// The saved file holds the pasted position without the old position's answer.
void CheckPastedPositionSaved(TWindowUser& u, TProgramProbe& probe, const std::wstring& file)
{
    u.Command(CMD_SAVE_FILE);
    u.AnswerMessage(1000);
    const std::string text = ReadFileText(file);
    const size_t start = text.find("\n1 #");
    const size_t end = text.find("\n2 #");
    const std::string block = start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end - start);
    std::printf("      saved block:%s", block.c_str());
    Check(block.find("FEN: 4k3/8/8/8/8/3K4/3R4/8") != std::string::npos, "the saved file holds the pasted position");
    Check(block.find("Answer:") == std::string::npos, "the old position's answer is not written for it");
    Check(text.find("Answer:  e7-e8N") != std::string::npos, "the other problems keep their answers");
    // Ctrl+Z gives the problem its own position back, and the answer with it.
    Check(probe.PressKey('Z', 1) == CMD_UNDO_EDIT, "Ctrl+Z after the save");
    u.Command(CMD_SAVE_FILE);
    u.AnswerMessage(1000);
    const std::string again = ReadFileText(file);
    const size_t first = again.find("\n1 #"), second = again.find("\n2 #");
    const std::string restored = first == std::string::npos || second == std::string::npos ? "" : again.substr(first, second - first);
    Check(restored.find(std::string("FEN: ") + kSampleOne) != std::string::npos && restored.find("Answer:  Nb5:d6") != std::string::npos,
          "after Ctrl+Z the file holds the old position with its answer again");
}

// The edit history belongs to the problem it was made on: on another problem Ctrl+Y and Ctrl+Z change
// nothing (the last check left the paste of problem 1 to be redone).
void CheckEditHistoryStaysWithItsProblem(TWindowUser& u, TProgramProbe& probe)
{
    u.Command(CMD_NEXT_PROBLEM);
    Check(u.Placement() == kSampleTwo, "problem 2 of the sample file is shown");
    probe.PressKey('Y', 1);
    Check(u.Placement() == kSampleTwo, "Ctrl+Y on problem 2 does not redo the paste made on problem 1");
    probe.PressKey('Z', 1);
    Check(u.Placement() == kSampleTwo, "nor does Ctrl+Z undo an edit there");
    u.Command(CMD_PREVIOUS_PROBLEM);
    Check(u.Placement() == kSampleOne, "problem 1 again, as saved");
}

void CheckPromotionChoice(TWindowUser& u)
{
    u.Command(CMD_NEXT_PROBLEM);
    Check(u.Placement() == kSampleTwo, "problem 2 of the sample file is shown");
    // The pawn becomes the figure of the quarter of the target square where the button goes up.
    const struct {
        bool bRight, bUpper;
        const char* placement;
        const char* what;
    } quarters[] = {
        {false, true, "4Q2n/2p2p2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8", "the upper left quarter promotes to a queen"},
        {true, true, "4R2n/2p2p2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8", "the upper right quarter promotes to a rook"},
        {false, false, "4B2n/2p2p2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8", "the lower left quarter promotes to a bishop"},
        {true, false, "4N2n/2p2p2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8", "the lower right quarter promotes to a knight"},
    };
    for (const auto& quarter : quarters) {
        u.Promote("e7", "e8", quarter.bRight, quarter.bUpper);
        Check(u.Placement() == quarter.placement, quarter.what);
        u.Command(CMD_MOVE_BACK);
        Check(u.Placement() == kSampleTwo, "the promotion is taken back");
    }
}

// Save as opens with an empty name (no folder or name of the open file is given to the dialog); the file is
// written under the path typed.
void CheckSaveAsFolder(TWindowUser& u, const TProgramRun& run, const std::wstring& files)
{
    PostMessageW(u.Window(), WM_COMMAND, CMD_SAVE_FILE_AS, 0);
    const HWND dialog = WaitForOwnedDialog(run.ProcessId(), u.Window(), 15000);
    Check(dialog != nullptr, "Save as opens its dialog");
    if (!dialog) return;
    std::wstring proposed;
    for (int id : {0x47c, 0x480})
        if (const HWND field = GetDlgItem(dialog, id)) {
            wchar_t text[260] = {};
            SendMessageW(field, WM_GETTEXT, 259, (LPARAM)text);
            proposed = text;
            break;
        }
    Check(proposed.empty(), "Save as proposes no name");
    Check(ChooseFileInDialog(dialog, files + L"\\saved_as.cp"), "a path typed into Save as");
    Check(WaitUntil([&] { return GetFileAttributesW((files + L"\\saved_as.cp").c_str()) != INVALID_FILE_ATTRIBUTES; }, 8000),
          "the file is saved under the path typed");
}

// The icon buttons have tool-tips: resting the mouse on the start button shows one.
void CheckToolTip(TWindowUser& u, const TProgramRun& run)
{
    POINT point{25, 482};
    ClientToScreen(u.Window(), &point);
    SetCursorPos(point.x, point.y);
    // One move, then the mouse rests: every further move would start the tip's delay again.
    PostMessageW(u.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(25, 482));
    HWND shown = nullptr;
    WaitUntil([&] {
        shown = nullptr;
        for (HWND w = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); w;
             w = FindWindowExW(nullptr, w, L"tooltips_class32", nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process == run.ProcessId() && IsWindowVisible(w)) shown = w;
        }
        return shown != nullptr;
    }, 5000);
    Check(shown != nullptr, "resting on the start button shows its tool-tip");
    // Away from the window the tip goes, so that no later picture of the window holds it.
    SetCursorPos(0, 0);
    PostMessageW(u.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    if (shown) WaitUntil([&] { return !IsWindowVisible(shown); }, 8000);
}

// Opens a file of the folder through File - Open, answering a question about unsaved changes with No.
bool OpenThroughDialog(TWindowUser& u, const TProgramRun& run, const std::wstring& name)
{
    PostMessageW(u.Window(), WM_COMMAND, CMD_OPEN_FILE, 0);
    for (int i = 0; i < 3; ++i) {
        const HWND dialog = WaitForOwnedDialog(run.ProcessId(), u.Window(), 10000);
        if (!dialog) return false;
        if (GetDlgItem(dialog, 0x47c) || GetDlgItem(dialog, 0x480)) return ChooseFileInDialog(dialog, name);
        AnswerDialog(dialog, IDNO);
    }
    return false;
}

// The status line after opening a file of eight problems points to the sample file, whichever file of eight
// problems is opened: the sample file itself gives the same line as its copy.
void CheckSampleHint(TWindowUser& u, const TProgramRun& run, const std::wstring& files)
{
    // An opening answers messages while it runs (a posted command and the idle test were handled in the middle
    // of it, with "Opening file..." on the status line): it has ended once the title names the opened file, and
    // the title named the other file before it (Save as left the copy's name there). The status line is painted
    // some time after.
    const auto titleNames = [&](const wchar_t* name) {
        wchar_t title[512] = {};
        GetWindowTextW(u.Window(), title, 512);
        return std::wstring(title).find(name) != std::wstring::npos;
    };
    const uint64_t before = u.StatusHash();
    Check(OpenThroughDialog(u, run, files + L"\\sample_problems.cp") &&
              WaitUntil([&] { return titleNames(L"sample_problems.cp"); }, 30000) && WaitForPostedMessages(u.Window()),
          "the sample file is opened again");
    WaitUntil([&] { return u.StatusHash() != before; }, 20000);
    const uint64_t sample = u.StatusHash();
    Check(OpenThroughDialog(u, run, files + L"\\saved_as.cp") &&
              WaitUntil([&] { return titleNames(L"saved_as.cp"); }, 30000) && WaitForPostedMessages(u.Window()),
          "the copy saved as is opened");
    // The hint goes by the count of problems alone: the sample file and its copy hold as many.
    Check(WaitUntil([&] { return u.StatusHash() == sample; }, 20000),
          "with the sample file open the status line gives the same hint as with its copy");
}

// The list of problems with their descriptions opens over the title bar and drops down as wide as the box.
void CheckProblemList(TWindowUser& u, TProgramProbe& probe)
{
    Check(probe.PressKey('G', 3) == ACC_SELECT_FROM_LIST, "Ctrl+Shift+G asks for the problem list");
    HWND box = nullptr;
    Check(WaitUntil([&] { return (box = GetDlgItem(u.Window(), 501)) != nullptr; }, 3000), "the problem list opens");
    if (!box) return;
    DWORD_PTR width = 0;
    SendMessageTimeoutW(box, CB_GETDROPPEDWIDTH, 0, 0, SMTO_NORMAL, 3000, &width);
    std::printf("      problem list drops down %u pixels wide\n", (unsigned)width);
    RECT rect{};
    GetWindowRect(box, &rect);
    Check(width == (DWORD_PTR)(rect.right - rect.left) && rect.right - rect.left == 234,
          "the list is 234 pixels wide and drops down as wide as the box");
    PostMessageW(u.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
    Check(WaitUntil([&] { return GetDlgItem(u.Window(), 501) == nullptr; }, 3000), "Escape closes the list");
}

// The id of a running process started by `parent` whose program file is `name`, or 0.
DWORD FindChildProcess(DWORD parent, const wchar_t* name)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

void CheckHelpItems(TWindowUser& u, const std::wstring& folder)
{
    PostMessageW(u.Window(), WM_COMMAND, CMD_THREADS_HINT, 0);
    const std::wstring threads = u.AnswerMessage(5000);
    Check(threads.find(L"thread icon") != std::wstring::npos, "Help - Threads... explains the threads button");
    // The rule by which the program chooses two levels of multithreading, as it applies it.
    Check(threads.find(L"at least 8 cores, or at least 6 cores with 12 logical processors") != std::wstring::npos,
          "and names the cores from which two levels of multithreading are the default");
    // Open readme.txt starts the system's editor on the program folder's readme.txt, missing or not, and says
    // nothing itself. The editor the program started is ended here by its process id.
    PostMessageW(u.Window(), WM_COMMAND, CMD_OPEN_README, 0);
    DWORD editor = 0;
    Check(WaitUntil([&] { return (editor = FindChildProcess(u.ProcessId(), L"notepad.exe")) != 0; }, 20000),
          "Open readme.txt starts the editor");
    WaitForWindowIdle(u.Window());
    Check(u.AnswerMessage(0).empty(), "and shows no message of its own");
    if (editor) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, editor)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    Check(GetFileAttributesW((folder + L"\\readme.txt").c_str()) == INVALID_FILE_ATTRIBUTES, "no readme.txt is created");
}

// The stipulation items are enabled whenever nothing runs; they change the stipulation in position-setting mode
// only: after a paste (which leaves that mode) Increase stipulation is enabled and says the tool is unavailable,
// back in the mode it changes the stipulation.
void CheckStipulationItemsFollowTheMode(TWindowUser& u, TProgramProbe& probe)
{
    Check(TWindowUser::PutText("4k3/8/8/8/8/3K4/3R4/8 w - - 0 1"), "FEN put on the clipboard for the stipulation items");
    u.Command(CMD_PASTE);
    Check(u.AnswerMessage(0).empty(), "the FEN pastes without a message");
    UINT state = probe.MenuState(CMD_STIPULATION_PLUS_1);
    Check(state != 0xFFFFFFFFu && !(state & MF_GRAYED), "after the paste Increase stipulation is enabled");
    state = probe.MenuState(CMD_STIPULATION_MINUS_10);
    Check(state != 0xFFFFFFFFu && !(state & MF_GRAYED), "and so is Decrease stipulation by 10");
    PostMessageW(u.Window(), WM_COMMAND, CMD_STIPULATION_PLUS_1, 0);
    Check(u.AnswerMessage(10000).find(L"is currently unavailable") != std::wstring::npos,
          "outside position-setting mode Increase stipulation says the tool is unavailable");
    WaitForWindowIdle(u.Window());
    u.Command(CMD_TOGGLE_POSITION_SETTING);
    state = probe.MenuState(CMD_STIPULATION_PLUS_1);
    Check(state != 0xFFFFFFFFu && !(state & MF_GRAYED), "in position-setting mode Increase stipulation is enabled");
    u.Command(CMD_STIPULATION_PLUS_1);
    Check(u.AnswerMessage(0).empty(), "and it changes the stipulation without a message");
}

void RunWindowUseChecks(const std::wstring& program, const std::wstring& folder, const std::wstring& sample, HMODULE hook,
                        HWND driver)
{
    const std::wstring work = folder + L"\\use", files = work + L"\\files";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(files.c_str(), nullptr);
    const std::wstring file = files + L"\\sample_problems.cp";
    Check(WriteFileText(file, ReadFileText(sample)), "sample file copied for the user's checks");
    WriteFileText(work + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                            + PointTablebaseAtLoopback(9));
    {
        TProgramRun run(program, work, L"files\\sample_problems.cp");
        if (run.Window()) {
            Check(WaitForPostedMessages(run.Window()), "the sample file is shown");
            TProbeHooks hooks(hook, run.Window(), driver);
            TProgramProbe probe(run.Window(), driver);
            TWindowUser user(run);
            CheckStatusLanguage(user);
            CheckToolTip(user, run);
            CheckUndoOfEditsAndPastes(user, probe);
            CheckPastedPositionSaved(user, probe, file);
            CheckEditHistoryStaysWithItsProblem(user, probe);
            CheckPromotionChoice(user);
            CheckSaveAsFolder(user, run, files);
            CheckProblemList(user, probe);
            CheckSampleHint(user, run, files);
            CheckHelpItems(user, work);
            CheckStipulationItemsFollowTheMode(user, probe);
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            if (const HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 3000)) AnswerDialog(question, IDNO);
            Check(run.WaitForEnd(15000), "the program ends after the user's checks");
        }
    }
    for (const std::wstring& name : {file, file + L".BAK", files + L"\\saved_as.cp", files + L"\\saved_as.cp.BAK"})
        DeleteFileW(name.c_str());
    for (const wchar_t* name : {L"\\options.ini", L"\\Wendmoor.log", L"\\myChessProblems.cp"}) DeleteFileW((work + name).c_str());
    RemoveDirectoryW(files.c_str());
    RemoveDirectoryW(work.c_str());
}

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
            Check(WaitForPostedMessages(run.Window()), "the window has grown to its working size and painted");
            const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
            Check(log.find("Program opened (") != std::string::npos, "log has the opening line");

            TScreenshotCounts counts;
            SetForegroundWindow(run.Window());
            WaitForWindowIdle(run.Window());
            Check(CaptureWindow(run.Window(), screenshot, counts), "screenshot written");
            std::printf("      board pixels: light %ld, dark %ld; menu bar text pixels %ld\n", counts.lightSquarePixels,
                        counts.darkSquarePixels, counts.menuBarTextPixels);
            Check(counts.lightSquarePixels > 32 * 2500 / 2 && counts.darkSquarePixels > 32 * 2500 / 2,
                  "screenshot shows the board's squares");
            Check(counts.menuBarTextPixels > 300, "screenshot shows the menu bar's titles");

            TProbeHooks hooks(hook, run.Window(), driver);
            TProgramProbe probe(run.Window(), driver);
            CheckLanguages(probe, run.Window(), folder);
            CheckMenuItems(probe);
            CheckAccelerators(probe);
            // Ctrl+Shift+G opened the problem list over the palette; Escape closes it, as it closes every box.
            Check(WaitUntil([&] { return GetDlgItem(run.Window(), 501) != nullptr; }, 3000), "Ctrl+Shift+G opens the problem list");
            PostMessageW(run.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
            Check(WaitUntil([&] { return GetDlgItem(run.Window(), 501) == nullptr; }, 3000), "Escape closes the problem list");
            // Ctrl+L shifted the starter position one file left; Ctrl+Z takes the edit back, so that the
            // program closes without unsaved changes.
            PostMessageW(run.Window(), WM_COMMAND, CMD_UNDO_EDIT, 0);
            WaitForPostedMessages(run.Window());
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
    RunWindowUseChecks(program, folder, ToWindowsPath(argv[4]), hook, driver);
    {
        // The hooks stay until the program has ended: the program's shell import points into their library.
        std::unique_ptr<TProbeHooks> shellHooks;
        TShellOpenWatch watch;
        watch.Start = [&](HWND window) {
            shellHooks = std::make_unique<TProbeHooks>(hook, window, driver);
            ShellOpened.clear();
            ProbeReply = L"<no answer>";
            PostMessageW(window, RegisterWindowMessageW(L"KvProbeRecordShellOpen"), 0, (LPARAM)driver);
            WaitUntil([] { return ProbeReply != L"<no answer>"; }, 5000);
            return ProbeReply == L"1";
        };
        watch.Stop = [&] { shellHooks.reset(); };
        watch.Opened = [] { return ShellOpened; };
        RunVariantChecks(program, folder, watch);
    }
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
