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

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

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

// A problem opens in position-setting mode, where the panel shows the figure palette; going to the problem
// (as the "first problem" command does) shows it in play mode, with the moves and details lists.
void LeavePositionSettingMode(HWND window) { PostMessageW(window, WM_COMMAND, CMD_FIRST_PROBLEM, 0); }

struct TListColours {
    long mateInTime = 0;   // 42,171,10
    long mateTooLong = 0;  // 51,63,138
    long drawn = 0;        // 252,173,3
};

bool Near(uint32_t rgb, int r, int g, int b)
{
    return std::abs((int)(rgb >> 16 & 0xFF) - r) < 40 && std::abs((int)(rgb >> 8 & 0xFF) - g) < 40 &&
           std::abs((int)(rgb & 0xFF) - b) < 40;
}

// Keeps a picture of the window's client area in a BMP file and counts the value colours of the details list
// in the panel right of the board.
TListColours CaptureLists(HWND window, const std::wstring& bmpPath)
{
    TListColours colours;
    TClientShot shot;
    if (!shot.Take(window)) return colours;
    for (int y = 130; y < 470 && y < shot.Height(); ++y)
        for (int x = 436; x < shot.Width(); ++x) {
            const uint32_t p = shot.At(x, y);
            if (Near(p, 42, 171, 10)) ++colours.mateInTime;
            if (Near(p, 51, 63, 138)) ++colours.mateTooLong;
            if (Near(p, 252, 173, 3)) ++colours.drawn;
        }
    shot.SaveBmp(bmpPath);
    return colours;
}

bool ShowsTheSevenMenList(const TListColours& colours)
{
    return colours.mateInTime > 10 && colours.mateTooLong > 10 && colours.drawn > 10;
}

bool ShowsNoValues(const TListColours& colours)
{
    return colours.mateInTime == 0 && colours.mateTooLong == 0 && colours.drawn == 0;
}

// Waits until the lists pass the test (the list is painted once the program has read its data, which a busy
// machine may delay for seconds); the last picture stays in the file.
bool WaitForLists(HWND window, const std::wstring& bmpPath, bool (*test)(const TListColours&))
{
    TListColours colours;
    const bool bPassed = WaitUntil([&] { return test(colours = CaptureLists(window, bmpPath)); }, 30000);
    std::printf("      value pixels: mate in time %ld, mate too long %ld, draw %ld\n", colours.mateInTime,
                colours.mateTooLong, colours.drawn);
    return bPassed;
}

// A left click on a point of the client area, as the mouse gives it.
void ClickAt(HWND window, int x, int y)
{
    const LPARAM point = MAKELPARAM(x, y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(window, WM_LBUTTONUP, 0, point);
}

// The tabs over the lists: "Moves made so far" and "Position details". They are there once the program has
// data for the details (the frame of the chosen tab is blue).
bool WaitForTabs(HWND window)
{
    return WaitUntil([&] {
        TClientShot shot;
        return shot.Take(window) && shot.Count(RECT{430, 37, 622, 78}, 0x3EB0F7) > 20;
    }, 30000);
}
void ChooseDetailsTab(HWND window)
{
    Check(WaitForTabs(window), "the list tabs are shown");
    ClickAt(window, 574, 57);
}
void ChooseMovesTab(HWND window) { ClickAt(window, 478, 57); }

// Dark pixels (move numbers and move texts of the moves list) in the first row of the panel's lists.
long DarkPixelsInFirstListRow(HWND window)
{
    TClientShot shot;
    if (!shot.Take(window)) return -1;
    long dark = 0;
    for (int y = 131; y < 155 && y < shot.Height(); ++y)
        for (int x = 440; x < 600 && x < shot.Width(); ++x)
            if (Near(shot.At(x, y), 0, 0, 0)) ++dark;
    return dark;
}

// A right click on the first cell of the moves list (White's first move); the text of the message box it
// raises, answered with OK, or empty when none comes.
std::wstring RightClickFirstListCell(const TProgramRun& run, DWORD waitMs)
{
    PostMessageW(run.Window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(480, 142));
    const HWND box = WaitForOwnedDialog(run.ProcessId(), run.Window(), waitMs);
    if (!box) return L"";
    const std::wstring text = MessageBoxText(box);
    AnswerDialog(box, IDOK);
    return text;
}

// A position the service cannot answer: its entry stays failed, and the tabs are shown for it. The details
// tab shows the details list, empty, and no longer the moves list; a right click on a cell of the moves list
// drawn before then finds no move there.
void CheckFailedEntry(const std::wstring& program, const std::wstring& folder, int port)
{
    ServerGet(port, "/control?mode=status500&reset=1");
    TProgramRun run(program, folder, L"failed.cp");
    if (!run.Window()) return;
    SetForegroundWindow(run.Window());
    Check(WaitUntil([&] { return RequestCount(port) >= 1; }, 20000), "the position is asked and the answer fails");
    LeavePositionSettingMode(run.Window());
    Check(WaitForPostedMessages(run.Window()), "the window has left position-setting mode");
    const auto centre = [](const char* square) {
        const RECT r = SquareRect(square);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    PostMessageW(run.Window(), WM_LBUTTONDOWN, MK_LBUTTON, centre("b2"));
    PostMessageW(run.Window(), WM_LBUTTONUP, 0, centre("b3"));
    Check(WaitUntil([&] { return RequestCount(port) >= 2; }, 20000) && WaitForPostedMessages(run.Window()),
          "b2-b3 is made and its position asked, failing too");
    Check(WaitUntil([&] { return DarkPixelsInFirstListRow(run.Window()) > 20; }, 10000),
          "the moves list shows the move made");
    Check(RightClickFirstListCell(run, 5000) == L"You can add comments only to moves that belong to a variant",
          "a right click on the move of the moves list asks for a variant");
    ChooseDetailsTab(run.Window());
    Check(WaitUntil([&] { return DarkPixelsInFirstListRow(run.Window()) == 0; }, 10000),
          "the details tab of a failed entry shows the empty details list, not the moves made");
    Check(RightClickFirstListCell(run, 1500).empty(), "a right click there finds no move of the moves list");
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
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini", L"\\seven.cp", L"\\other.cp", L"\\failed.cp"})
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

    const std::wstring folder = MakeProgramFolder(L"kvtbgui");
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(port));
    WriteFileText(folder + L"\\seven.cp", ProblemFile("6k1/5rp1/8/8/8/8/P7/1K1Q3R"));
    WriteFileText(folder + L"\\other.cp", ProblemFile("6k1/5rp1/8/8/8/8/P7/1K1Q2R1"));
    // Black keeps a pawn: no precalculated data stand in for the service.
    WriteFileText(folder + L"\\failed.cp", ProblemFile("6k1/6p1/8/8/8/8/1P6/1K5R"));
    ServerGet(port, "/control?mode=normal&reset=1");

    {
        TProgramRun run(program, folder, L"seven.cp");
        Check(WaitUntil([&] { return CountCacheFiles(folder) == 1; }, 20000), "the answer lands in a .lichess file");
        Check(RequestCount(port) == 1, "one request for the shown position");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            LeavePositionSettingMode(run.Window());
            Check(WaitForPostedMessages(run.Window()), "the window has left position-setting mode");
            Check(WaitForLists(run.Window(), screenshot, ShowsNoValues),
                  "a problem is shown with the moves made so far, not the details");
            ChooseDetailsTab(run.Window());
            Check(WaitForLists(run.Window(), screenshot, ShowsTheSevenMenList),
                  "the details tab shows the tablebase moves with their values");
            ChooseMovesTab(run.Window());
            Check(WaitForLists(run.Window(), screenshot, ShowsNoValues), "the moves tab hides the details again");
        }
    }

    ServerGet(port, "/control?reset=1");
    {
        TProgramRun run(program, folder, L"seven.cp");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            LeavePositionSettingMode(run.Window());
            ChooseDetailsTab(run.Window());
            Check(WaitForLists(run.Window(), screenshot, ShowsTheSevenMenList),
                  "after a restart the list comes from the cache file");
        }
        Check(RequestCount(port) == 0, "after a restart nothing is asked");
    }

    ServerGet(port, "/control?reset=1");
    {
        TProgramRun first(program, folder, L"seven.cp");
        TProgramRun second(program, folder, L"other.cp");
        Check(WaitUntil([&] { return RequestCount(port) >= 1; }, 20000), "the second instance asks the server");
        // Its answer is shown once both windows have handled what came before; a file would be written first.
        Check(second.Window() && WaitForPostedMessages(second.Window()) && WaitForPostedMessages(first.Window()),
              "both instances have handled their answers");
        Check(!WaitUntil([&] { return CountCacheFiles(folder) != 1; }, 3000), "the second instance writes no cache file");
    }

    CheckFailedEntry(program, folder, port);
    ServerGet(port, "/control?mode=normal&reset=1");

    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
