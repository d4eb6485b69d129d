// The painted window under Wine. In Ukrainian, with a description in Polish and Ukrainian letters: every text
// the window paints itself (the tabs of the lists, the title and the description, and in position-setting
// mode the help box) is drawn in a font that has a glyph for each of its letters, asked of the device context
// the window paints with (a probe library in the program records each drawn text).
// Then, along the bottom while a solve runs: the count of the temporary register, hidden, leaves nothing of
// itself under START.
// The remaining-moves check box shows whole.
// A tool-tip with a title shows the last line of its body whole.
// Usage: WindowPaintGuiDriver <Karvenlode.exe> <probe hook dll> <screenshot.bmp> (the window in Ukrainian)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/program/CommandIds.h"
#include "bench/PrecalcGenerator.h"
#include "platform/LanguageTexts.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

const wchar_t kDescription[] = L"Rook mate. Polish: Za\u017c\u00f3\u0142\u0107, Ukr: \u041a\u0438\u0457\u0432";

std::wstring ProbeReply;

LRESULT CALLBACK DriverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        ProbeReply.assign((const wchar_t*)data->lpData);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HOOKPROC HookProcedure(HMODULE library, const char* name)
{
    return reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// A text the program drew, with the face of the font it was drawn in and the number of its characters that
// font has no glyph for.
struct TDrawnText {
    int Missing = 0;
    std::wstring Face;
    std::wstring Text;
};

// The probe library's hook in the program's GUI thread, for as long as the object lives.
class TTextProbe {
public:
    TTextProbe(HMODULE library, HWND target, HWND driver) : m_Target(target), m_Driver(driver)
    {
        const DWORD thread = GetWindowThreadProcessId(target, nullptr);
        if (library) m_Hook = SetWindowsHookExW(WH_GETMESSAGE, HookProcedure(library, "KvGetMessageProbe"), library, thread);
        Check(m_Hook != nullptr, "probe hook installed");
    }
    ~TTextProbe()
    {
        if (m_Hook) UnhookWindowsHookEx(m_Hook);
    }
    TTextProbe(const TTextProbe&) = delete;
    TTextProbe& operator=(const TTextProbe&) = delete;

    // The texts of one whole paint of the window, made once the recording is on.
    std::vector<TDrawnText> TextsOfAPaint()
    {
        const UINT message = RegisterWindowMessageW(L"KvProbeDrawnTexts");
        PostMessageW(m_Target, message, 1, (LPARAM)m_Driver);
        WaitForWindowIdle(m_Target);
        InvalidateRect(m_Target, nullptr, FALSE);
        WaitForWindowIdle(m_Target);
        ProbeReply = L"<no answer>";
        PostMessageW(m_Target, message, 0, (LPARAM)m_Driver);
        WaitUntil([] { return ProbeReply != L"<no answer>"; }, 10000);
        std::vector<TDrawnText> texts;
        if (ProbeReply == L"<no answer>") return texts;
        size_t at = 0;
        while (at < ProbeReply.size()) {
            size_t end = ProbeReply.find(L'\n', at);
            if (end == std::wstring::npos) end = ProbeReply.size();
            const std::wstring line = ProbeReply.substr(at, end - at);
            at = end + 1;
            const size_t tab1 = line.find(L'\t'), tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
            if (tab2 == std::wstring::npos) continue;
            texts.push_back(TDrawnText{_wtoi(line.substr(0, tab1).c_str()), line.substr(tab1 + 1, tab2 - tab1 - 1),
                                       line.substr(tab2 + 1)});
        }
        return texts;
    }

private:
    HWND m_Target;
    HWND m_Driver;
    HHOOK m_Hook = nullptr;
};

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), size, nullptr, nullptr);
    return out;
}

// Every text of the paint is drawn with a glyph for each letter, and the expected ones are among them.
void CheckDrawnTexts(const std::vector<TDrawnText>& texts, const std::vector<std::wstring>& expected, const char* what)
{
    Check(!texts.empty(), (std::string(what) + ": the paint's texts are recorded").c_str());
    int lacking = 0;
    for (const TDrawnText& text : texts)
        if (text.Missing) {
            ++lacking;
            std::printf("      %d letter(s) without a glyph in %s: \"%s\"\n", text.Missing, Utf8(text.Face).c_str(),
                        Utf8(text.Text).c_str());
        }
    Check(lacking == 0, (std::string(what) + ": every painted letter has its glyph in the font it is drawn in").c_str());
    for (const std::wstring& part : expected) {
        bool bFound = false;
        for (const TDrawnText& text : texts) bFound = bFound || text.Text.find(part) != std::wstring::npos;
        Check(bFound, (std::string(what) + ": \"" + Utf8(part) + "\" is painted").c_str());
    }
}

void CheckPaintedLetters(HWND window, TTextProbe& probe, const std::wstring& screenshot)
{
    // The tabs are there once the program has read the data (the chosen tab's frame is blue).
    Check(WaitUntil([&] {
        TClientShot tabs;
        return tabs.Take(window) && tabs.Count(RECT{430, 37, 622, 78}, 0x3EB0F7) > 20;
    }, 30000), "the list tabs are shown");
    LanguageId = 2;
    CheckDrawnTexts(probe.TextsOfAPaint(), {Tr(TMsg::MovesMadeSoFarTab), Tr(TMsg::PositionDetailsTab), kDescription},
                    "Ukrainian, tabs and description");
    TClientShot shot;
    Check(shot.Take(window) && shot.SaveBmp(screenshot), "picture of the window in Ukrainian");
    // Position-setting mode: the help box, in the window's small font.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COMMAND, CMD_TOGGLE_POSITION_SETTING, 0, SMTO_ABORTIFHUNG, 5000, &result);
    CheckDrawnTexts(probe.TextsOfAPaint(), {L"\u0420\u0435\u0436\u0438\u043c \u0440\u043e\u0437\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0438", kDescription},
                    "Ukrainian, position-setting mode");
    SendMessageTimeoutW(window, WM_COMMAND, CMD_TOGGLE_POSITION_SETTING, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

bool ShowsStop(HWND window)
{
    TClientShot shot;
    return shot.Take(window) && shot.Count(RECT{2, 470, 49, 494}, 0xDC2828) > 300;
}

// Under START, left of the progress panel, the line of the register count below the white bottom bar.
constexpr RECT kBelowCount{1, 500, 54, 507};

bool IsWhite(const TClientShot& shot, const RECT& rect)
{
    return shot.Count(rect, 0xFFFFFF) == (long)(rect.right - rect.left) * (rect.bottom - rect.top);
}

// Luminance below 200: the dark edges of a check box's square (its light edges vanish on white).
bool IsDark(uint32_t rgb) { return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3 < 200; }

// The rectangle of the dark pixels of a picture's part, empty when there are none.
RECT DarkBounds(const TClientShot& shot, const RECT& part)
{
    RECT bounds{part.right, part.bottom, part.left, part.top};
    for (int y = part.top; y < part.bottom && y < shot.Height(); ++y)
        for (int x = part.left; x < part.right && x < shot.Width(); ++x)
            if (IsDark(shot.At(x, y))) {
                bounds.left = std::min<LONG>(bounds.left, x), bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1), bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds.left < bounds.right ? bounds : RECT{};
}

// A window of the driver's own, white, with one child control, drawn before it is returned.
class TReferenceWindow {
public:
    TReferenceWindow(const wchar_t* childClass, DWORD childStyle, int width, int height)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"KvPaintReference";
        RegisterClassW(&windowClass);
        m_Window = CreateWindowExW(WS_EX_TOPMOST, L"KvPaintReference", L"", WS_POPUP | WS_VISIBLE, 700, 600, width + 40,
                                   height + 40, nullptr, nullptr, windowClass.hInstance, nullptr);
        m_Child = CreateWindowExW(0, childClass, L"", WS_CHILD | WS_VISIBLE | childStyle, 20, 20, width, height,
                                      m_Window, nullptr, windowClass.hInstance, nullptr);
        UpdateWindow(m_Window);
        UpdateWindow(m_Child);
    }
    ~TReferenceWindow()
    {
        if (m_Window) DestroyWindow(m_Window);
    }
    TReferenceWindow(const TReferenceWindow&) = delete;
    TReferenceWindow& operator=(const TReferenceWindow&) = delete;
    HWND Window() const { return m_Window; }
    HWND Child() const { return m_Child; }

private:
    HWND m_Window = nullptr;
    HWND m_Child = nullptr;
};

// The check box shows whole while a solve runs: its place lies inside the window's client area, and the
// picture of the window there shows the square of a check box drawn alone in a window of ample size, pixel for
// pixel (a control too small for the square cuts it, and a paint over the control spoils it).
void CheckCheckboxWhole(HWND window)
{
    const HWND checkbox = GetDlgItem(window, 502);
    RECT place{}, client{};
    GetWindowRect(checkbox, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    GetClientRect(window, &client);
    std::printf("      check box at %ld,%ld-%ld,%ld; client area %ldx%ld\n", place.left, place.top, place.right, place.bottom,
                client.right, client.bottom);
    Check(place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom,
          "the check box lies inside the client area");
    const bool bChecked = SendMessageW(checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    TReferenceWindow reference(L"Button", BS_AUTOCHECKBOX, 40, 40);
    SendMessageW(reference.Child(), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateWindow(reference.Child());
    TClientShot alone;
    const bool bTaken = alone.Take(reference.Child());
    const RECT square = bTaken ? DarkBounds(alone, RECT{0, 0, alone.Width(), alone.Height()}) : RECT{};
    Check(square.right > square.left, "the check box drawn alone shows its square");
    const auto whole = [&](const TClientShot& shot) {
        const RECT found = DarkBounds(shot, place);
        if (found.right - found.left != square.right - square.left || found.bottom - found.top != square.bottom - square.top) return false;
        for (int y = 0; y < square.bottom - square.top; ++y)
            for (int x = 0; x < square.right - square.left; ++x)
                if (shot.At(found.left + x, found.top + y) != alone.At(square.left + x, square.top + y)) return false;
        return true;
    };
    TClientShot shot;
    const bool bWhole = WaitUntil([&] { return shot.Take(window) && whole(shot); }, 10000);
    const RECT found = DarkBounds(shot, place);
    std::printf("      square drawn alone %ldx%ld, in the window %ldx%ld\n", square.right - square.left, square.bottom - square.top,
                found.right - found.left, found.bottom - found.top);
    Check(bWhole, "the check box shows its square whole");
    // The progress panel beside it repaints itself through the window's device context many times while the
    // solve runs: the square stays whole through them.
    uint64_t panel = shot.Hash(RECT{57, 471, 600, 500});
    int repaints = 0;
    bool bStaysWhole = true;
    WaitUntil([&] {
        TClientShot later;
        if (!later.Take(window)) return false;
        bStaysWhole = bStaysWhole && whole(later);
        const uint64_t now = later.Hash(RECT{57, 471, 600, 500});
        if (now != panel) panel = now, ++repaints;
        return repaints >= 5;
    }, 30000);
    std::printf("      %d repaints of the progress panel seen\n", repaints);
    Check(repaints >= 5 && bStaysWhole, "the check box stays whole while the progress panel repaints");
}

void CheckBottomControlsWhileSolving(HWND window)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0, SMTO_ABORTIFHUNG, 5000, &result);
    // A first solve fills the register; stopped, its count shows under START.
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitUntil([&] { return ShowsStop(window); }, 20000), "the long solve starts");
    const HWND checkbox = GetDlgItem(window, 502);
    Check(checkbox != nullptr && WaitUntil([&] { return IsWindowVisible(checkbox) != FALSE; }, 20000),
          "the remaining-moves check box is shown while solving");
    CheckCheckboxWhole(window);
    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    Check(WaitUntil([&] { return !ShowsStop(window); }, 30000), "the solve stops");
    Check(WaitUntil([&] {
        TClientShot shot;
        return shot.Take(window) && !IsWhite(shot, RECT{1, 492, 54, 507});
    }, 10000), "the register count shows under START");
    // The next solve hides the count: nothing of it stays below the white bar.
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitUntil([&] { return ShowsStop(window); }, 20000), "the next solve starts");
    Check(WaitUntil([&] {
        WaitForWindowIdle(window);
        TClientShot shot;
        return shot.Take(window) && IsWhite(shot, kBelowCount);
    }, 10000), "while the next solve runs, nothing of the last count stays under START");
    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    Check(WaitUntil([&] { return !ShowsStop(window); }, 30000), "the next solve stops");
}

// The inked rows of a picture, in runs separated by blank rows (a blank pixel has the colour of the top left
// corner): the height of the last run.
int LastInkedRunHeight(const TClientShot& shot)
{
    if (shot.Width() < 3 || shot.Height() < 3) return 0;
    const uint32_t blank = shot.At(1, 1);
    int run = 0, last = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        bool bInked = false;
        for (int x = 1; x + 1 < shot.Width() && !bInked; ++x) bInked = shot.At(x, y) != blank;
        run = bInked ? run + 1 : 0;
        if (run) last = run;
    }
    return last;
}

HWND FindShownToolTip(DWORD processId)
{
    struct TSearch {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND candidate, LPARAM context) {
            auto* s = reinterpret_cast<TSearch*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(candidate, &owner);
            wchar_t name[64] = {};
            GetClassNameW(candidate, name, 64);
            if (owner == s->processId && IsWindowVisible(candidate) && lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
                s->found = candidate;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&search);
    return search.found;
}

// The start button's tool-tip, with its Ukrainian title over its Polish body: the body's last line shows as
// many rows of ink as the same line drawn alone in the tool-tips' font (it has letters with descenders).
void CheckToolTipWhole(HWND window, DWORD processId)
{
    POINT point{20, 478};
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    WaitForWindowIdle(window);
    SetCursorPos(point.x + 1, point.y + 1);
    HWND tip = nullptr;
    Check(WaitUntil([&] { return (tip = FindShownToolTip(processId)) != nullptr; }, 15000), "the start button's tool-tip shows");
    if (!tip) return;
    TClientShot titled;
    Check(titled.Take(tip), "picture of the tool-tip");
    SetCursorPos(point.x + 600, point.y + 300);
    // The start button's body, the same in every language.
    wchar_t body[] = L"Start/stop (prawy klawisz: wszystkie rozwi\u0105zania/pauza; +Ctrl: okno wyboru heurystyk)";

    // The same line drawn alone in the tool-tips' font, the status font of the system.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
    const int width = 1200, height = 40;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader.biSize = sizeof bitmapInfo.bmiHeader;
    bitmapInfo.bmiHeader.biWidth = width;
    bitmapInfo.bmiHeader.biHeight = -height;
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    RECT line{2, 10, width, height};
    DrawTextW(dc, body, -1, &line, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    int whole = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((static_cast<const uint32_t*>(bits)[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                ++whole;
                break;
            }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    const int last = LastInkedRunHeight(titled);

    std::printf("      body \"%s\": last line %d rows of ink, the same line alone %d\n", Utf8(body).c_str(), last, whole);
    Check(whole > 0 && last == whole, "the tool-tip shows the last line of its body whole");
}

bool GenerateQueenTable(const std::wstring& folder)
{
    TPrecalcGenerator generator;
    std::string error;
    CreateDirectoryW((folder + L"\\Precalc").c_str(), nullptr);
    if (generator.Generate("Q", error) && generator.WritePlainFile("Q", folder + L"\\Precalc\\Q.precalc", error)) return true;
    std::printf("      generating Q: %s\n", error.c_str());
    return false;
}

void RemoveProgramFolder(const std::wstring& folder)
{
    for (const wchar_t* name : {L"\\Precalc\\Q.precalc", L"\\Wendmoor.log", L"\\options.ini", L"\\painted.cp"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW((folder + L"\\Precalc").c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: WindowPaintGuiDriver <Karvenlode.exe> <probe hook dll> <screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring hookPath = ToWindowsPath(argv[2]);
    const std::wstring screenshot = ToWindowsPath(argv[3]);
    const std::wstring folder = MakeProgramFolder(L"kvpaintgui");
    Check(GenerateQueenTable(folder), "the queen's table is generated");
    // A closed loopback port: no tablebase answers.
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=2\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(9));
    // A queen's ending, whose precalculated data give the tabs; the opening position, which no run here ends.
    WriteFileText(folder + L"\\painted.cp", "UTF-8\n\n\n1 #2\n{\n\tDescription: " + Utf8(kDescription) +
                                                "\n\tFEN: k7/7Q/1K6/8/8/8/8/8\n}\n\n"
                                                "2 #8\n{\n\tDescription: Far too long\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");

    WNDCLASSW driverClass{};
    driverClass.lpfnWndProc = DriverWndProc;
    driverClass.lpszClassName = L"KvPaintGuiDriver";
    RegisterClassW(&driverClass);
    const HWND driver = CreateWindowW(L"KvPaintGuiDriver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const HMODULE hook = LoadLibraryW(hookPath.c_str());
    Check(hook != nullptr, "probe hook library loads");
    {
        TProgramRun run(program, folder, L"painted.cp");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            Check(WaitForPostedMessages(run.Window()), "the window has its working size and has painted");
            // The first problem opens in position-setting mode; going to it shows it in play mode, with the tabs.
            PostMessageW(run.Window(), WM_COMMAND, CMD_FIRST_PROBLEM, 0);
            WaitForPostedMessages(run.Window());
            {
                TTextProbe probe(hook, run.Window(), driver);
                CheckPaintedLetters(run.Window(), probe, screenshot);
            }
            CheckBottomControlsWhileSolving(run.Window());
            CheckToolTipWhole(run.Window(), run.ProcessId());
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            Check(run.WaitForEnd(30000), "the program ends");
        }
    }
    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
