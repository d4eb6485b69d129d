// End-to-end test of the precalculated data in the window: tables of two small types are generated into the
// program's "Precalc" folder (the rook's one with entries spoiled on purpose), the status command of the
// files lists the missing types and checks the present ones into the program log and the failure files (the
// last type's sample position staying shown), its resumed form checks only from the displayed position's type
// on, and the position details list shows the moves of a position of a generated type with the values the
// data give.
// Usage: PrecalcGuiDriver <Karvenlode.exe> <screenshot.bmp>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/CommandIds.h"
#include "app/state/WindowFonts.h"
#include "bench/PrecalcGenerator.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

const wchar_t kMissingThreeWithPawns[] =
    L"List of missing precalculated data for positions with 3 pieces with pawns:\nP\n\n"
    L"Should program look for missing precalculated data for positions with more pieces?";

bool GenerateTables(const std::wstring& folder)
{
    TPrecalcGenerator generator;
    std::string error;
    CreateDirectoryW((folder + L"\\Precalc").c_str(), nullptr);
    for (const char* type : {"Q", "R"}) {
        const std::wstring path = folder + L"\\Precalc\\" + std::wstring(type, type + 1) + L".precalc";
        if (!generator.Generate(type, error) || !generator.WritePlainFile(type, path, error)) {
            std::printf("      generating %s: %s\n", type, error.c_str());
            return false;
        }
    }
    // Mates in three of the rook's table turned into mates in one: the check must report them.
    const std::wstring rook = folder + L"\\Precalc\\R.precalc";
    std::string bytes = ReadFileText(rook);
    const TGeneratedTable& table = *generator.Find("R");
    int spoiled = 0;
    for (size_t i = 1; i < bytes.size() && i < table.White.size() && spoiled < 40; i += 97)
        if (table.White[i] == 3) bytes[i] = 1, ++spoiled;
    return spoiled > 5 && WriteFileText(rook, bytes);
}

std::string ProblemFile(const char* fen, int moves)
{
    return "UTF-8\n\n1 #" + std::to_string(moves) + "\n{\n\tDescription: Precalculated\n\tFEN: " + fen + "\n}\n";
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Answers the status command's lists with No after checking the first one; the log must then hold the
// lines of the checks the run made.
void AnswerFirstMissingList(HWND window, DWORD processId)
{
    const HWND list = WaitForOwnedDialog(processId, window, 120000);
    Check(list != nullptr, "the list of missing types is shown");
    if (!list) return;
    const std::wstring text = MessageBoxText(list);
    Check(text == kMissingThreeWithPawns, "the first list names the one missing type of 3 men with pawns");
    if (text != kMissingThreeWithPawns) std::printf("      shown: %ls\n", text.c_str());
    Check(WindowText(list) == L"Information", "the list's caption");
    Check(AnswerDialog(list, IDNO), "No ends the command");
}

std::string ShownPlacement(HWND window);

void CheckStatusCommand(HWND window, DWORD processId, const std::wstring& folder)
{
    PostMessageW(window, WM_COMMAND, CMD_PRECALC_FILES_STATUS, 0);
    const HWND question = WaitForOwnedDialog(processId, window, 10000);
    Check(question != nullptr, "the status command asks whether to check the data");
    if (!question) return;
    Check(MessageBoxText(question).find(L"Should correctness of data be verified?") == 0, "the question's text");
    Check(AnswerDialog(question, IDYES), "Yes checks the data");
    AnswerFirstMissingList(window, processId);
    const std::string log = ReadFileText(folder + L"\\Wendmoor.log");
    Check(CountOf(log, "Starting verification of precalculated data for position type ") == 2, "both types checked");
    Check(CountOf(log, "Verification of precalculated data for position type Q complete - all OK") == 1,
          "the queen's data are sound");
    Check(CountOf(log, "Verification of precalculated data for position type R complete: ") == 1 &&
              CountOf(log, " failure(s) detected") == 1,
          "the spoiled entries of the rook's data are found");
    Check(CountOf(ReadFileText(folder + L"\\PrecalcFailuresR.txt"), "\n") > 5, "the rook's faults are listed in its failure file");
    Check(ReadFileText(folder + L"\\PrecalcFailuresQ.txt").empty(), "the queen's data have no failure lines");
    const std::string shown = ShownPlacement(window);
    Check(shown == "5K1k/8/8/8/8/8/R7/8", "the last checked type's sample position stays shown");
    if (shown != "5K1k/8/8/8/8/8/R7/8") std::printf("      shown: %s\n", shown.c_str());
}

void CheckResumedStatusCommand(HWND window, DWORD processId, const std::wstring& folder)
{
    const size_t before = ReadFileText(folder + L"\\Wendmoor.log").size();
    PostMessageW(window, WM_COMMAND, CMD_PRECALC_FILES_STATUS_RESUME, 0);
    AnswerFirstMissingList(window, processId);
    const std::string log = ReadFileText(folder + L"\\Wendmoor.log").substr(before);
    Check(CountOf(log, "Starting verification of precalculated data for position type R") == 1 &&
              CountOf(log, "Starting verification") == 1,
          "resumed at the displayed position's type R: the queen's data are not checked again");
}

// The text of a cell as the window draws it, drawn here the same way and compared pixel by pixel.
bool CellShows(const TClientShot& shot, int index, const char* text, COLORREF colour, bool bReport = true)
{
    const int column = index / 21, row = index % 21;
    const RECT cell{440 + 96 * column, 130 + 16 * row, 535 + 96 * column, 145 + 16 * row};
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // The window draws its lists in its text font.
    const HFONT font = MakeWindowTextFont();
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, width, height};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &all, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    GdiFlush();
    int differing = 0, inked = 0;
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t expected = pixels[y * width + x] & 0xFFFFFF;
            if (expected != 0xFFFFFF) ++inked;
            if (cell.left + x < shot.Width() && cell.top + y < shot.Height() &&
                shot.At(cell.left + x, cell.top + y) != expected)
                ++differing;
        }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    if (differing && bReport) std::printf("      cell %d \"%s\": %d of %d pixels differ\n", index, text, differing, width * height);
    return inked > 20 && differing == 0;
}

void CheckPositionDetails(HWND window, const std::wstring& screenshot)
{
    PostMessageW(window, WM_COMMAND, CMD_FIRST_PROBLEM, 0);
    // Going to a problem chooses the moves tab; a click sent before the window took the posted command would be
    // undone by it (a sent message is handled before the posted ones).
    WaitForPostedMessages(window);
    // The tabs are there once the program has read the data (the chosen tab's frame is blue).
    Check(WaitUntil([&] {
        TClientShot tabs;
        return tabs.Take(window) && tabs.Count(RECT{430, 37, 622, 78}, 0x3EB0F7) > 20;
    }, 30000), "the list tabs are shown");
    // The right panel shows the moves made so far until its "Position details" tab is chosen.
    const LPARAM detailsTab = MAKELPARAM(574, 57);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_LBUTTONDOWN, MK_LBUTTON, detailsTab, SMTO_ABORTIFHUNG, 3000, &result);
    SendMessageTimeoutW(window, WM_LBUTTONUP, 0, detailsTab, SMTO_ABORTIFHUNG, 3000, &result);
    const COLORREF inTime = RGB(42, 171, 10), tooLong = RGB(51, 63, 138), drawn = RGB(252, 173, 3);
    // Mate in two: four moves mate at once, fifteen in two, six only in three; two stalemate.
    const struct {
        int index;
        const char* text;
        COLORREF colour;
    } cells[] = {{0, "Qh7-a7 #1", inTime}, {3, "Qh7-h8 #1", inTime},  {4, "Kb6-a6 #2", inTime},
                 {18, "Qh7-g7 #2", inTime}, {19, "Kb6-a5 #3", tooLong}, {25, "Qh7-h2 Draw", drawn},
                 {26, "Qh7-c7 Draw", drawn}};
    // The list is filled once the position's data are read: the picture judged is the first that shows every
    // cell, or the last one taken.
    WaitForWindowIdle(window);
    TClientShot shot;
    bool bTaken = false;
    WaitUntil([&] {
        if (!(bTaken = shot.Take(window))) return false;
        for (const auto& cell : cells)
            if (!CellShows(shot, cell.index, cell.text, cell.colour, false)) return false;
        return true;
    }, 30000);
    Check(bTaken, "picture of the window");
    shot.SaveBmp(screenshot);
    for (const auto& cell : cells) {
        const std::string what = std::string("details list shows \"") + cell.text + "\"";
        Check(CellShows(shot, cell.index, cell.text, cell.colour), what.c_str());
    }
}

std::string ShownPlacement(HWND window)
{
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COMMAND, CMD_COPY_FEN, 0, SMTO_ABORTIFHUNG, 3000, &result);
    return ClipboardText();
}

// A left click on the first cell of the details list plays its move, Qh7-a7 mate; the move is taken back.
void CheckDetailsCellClick(HWND window)
{
    const LPARAM point = MAKELPARAM(470, 137);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_LBUTTONDOWN, MK_LBUTTON, point, SMTO_ABORTIFHUNG, 3000, &result);
    SendMessageTimeoutW(window, WM_LBUTTONUP, 0, point, SMTO_ABORTIFHUNG, 3000, &result);
    const std::string placement = ShownPlacement(window);
    std::printf("      after the click: %s\n", placement.c_str());
    Check(placement == "k7/Q7/1K6/8/8/8/8/8", "a click on a details cell plays its move");
    SendMessageTimeoutW(window, WM_COMMAND, CMD_MOVE_BACK, 0, SMTO_ABORTIFHUNG, 3000, &result);
    Check(ShownPlacement(window) == "k7/7Q/1K6/8/8/8/8/8", "the move is taken back");
}

// The status command left a type's sample position in place of the problem's own: closing asks whether to
// save that change, and No ends the program without writing the file.
void CloseDiscardingTheSamplePosition(TProgramRun& run)
{
    PostMessageW(run.Window(), WM_CLOSE, 0, 0);
    const HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 20000);
    Check(question != nullptr && MessageBoxText(question).find(L"There are changes in the current problem.") == 0,
          "closing asks about the shown sample position");
    if (question) AnswerDialog(question, IDNO);
    Check(run.WaitForEnd(30000), "the program ends");
}

void RemoveProgramFolder(const std::wstring& folder)
{
    for (const wchar_t* name : {L"\\Precalc\\Q.precalc", L"\\Precalc\\R.precalc", L"\\Wendmoor.log", L"\\options.ini",
                                L"\\queen.cp", L"\\rook.cp", L"\\PrecalcFailuresQ.txt", L"\\PrecalcFailuresR.txt"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW((folder + L"\\Precalc").c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: PrecalcGuiDriver <Karvenlode.exe> <screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring screenshot = ToWindowsPath(argv[2]);
    const std::wstring folder = MakeProgramFolder(L"kvprecalcgui");
    Check(GenerateTables(folder), "tables of Q and R generated");
    // A closed loopback port: the tablebase must not answer instead of the precalculated data.
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(9));
    WriteFileText(folder + L"\\queen.cp", ProblemFile("k7/7Q/1K6/8/8/8/8/8", 2));
    WriteFileText(folder + L"\\rook.cp", ProblemFile("8/8/8/8/8/8/6R1/3K1k2", 5));

    {
        TProgramRun run(program, folder, L"queen.cp");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            CheckPositionDetails(run.Window(), screenshot);
            CheckDetailsCellClick(run.Window());
            CheckStatusCommand(run.Window(), run.ProcessId(), folder);
            CloseDiscardingTheSamplePosition(run);
        }
    }
    {
        TProgramRun run(program, folder, L"rook.cp");
        if (run.Window()) {
            SetForegroundWindow(run.Window());
            PostMessageW(run.Window(), WM_COMMAND, CMD_FIRST_PROBLEM, 0);
            WaitForPostedMessages(run.Window());
            CheckResumedStatusCommand(run.Window(), run.ProcessId(), folder);
            CloseDiscardingTheSamplePosition(run);
        }
    }

    RemoveProgramFolder(folder);
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
