// End-to-end test of solving from the window: F5 on the first sample problem writes its key to the program
// log; a mate in three is solved from the menu command; all solutions of a problem with two keys are listed
// in the result message and the log; a long solve shows its progress panel (a thread line under the mouse
// gives its position to the copy command), is paused (its clock stands
// still), resumed (the clock runs again) and stopped without a hang, after which the program closes cleanly.
// A new problem solved as #8 for twenty seconds is closed while it runs: the changes question first (No), then
// the solve question (Yes), and the program ends within ten seconds with "Program close" in its log. A quit
// posted while a search by heuristics runs ends the search and the program. A click on the window while the
// engine's threads question is up leaves the question in front.
// A second run solves with the heuristics dialog (OK goes on, Cancel stops), finds problems (F3, Shift+F3),
// checks the FEN codes of a text file, shows the position id, refuses a register size of 0 in the register-save dialog, and runs the
// quick regression test with mirror runs into RegressionTest.log until the stop command ends it. A third run
// makes the regression test's checks (GUI checks along main variants, the requirement clauses) and plays a
// move of the move-choice game.
// Usage: SolvingGuiDriver <Karvenlode.exe> <sample_problems.cp> <progress screenshot.bmp> [--long-close SECONDS |
// --threads-question]
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

constexpr RECT kPanelText{57, 471, 550, 500};
// The solving clock, in the tool row in the place of the move-back and redo arrows.
constexpr RECT kClock{430, 95, 494, 125};

// Mate in 3 with one key; mate in 1 with two keys; the opening position, which no run here finishes.
const char* const kProblemFile =
    "UTF-8\n\n\n"
    "1 #3\n{\n\tDescription: Mate in three\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n\n"
    "2 #1\n{\n\tDescription: Two back-rank mates\n\tFEN: 6k1/8/6K1/8/8/8/8/R1R5\n}\n\n"
    "3 #8\n{\n\tDescription: Far too long\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n";

std::string ProgramLog(const std::wstring& folder) { return ReadFileText(folder + L"\\Wendmoor.log"); }

bool WaitForLogText(const std::wstring& folder, const std::string& text, DWORD timeoutMs)
{
    return WaitUntil([&] { return ProgramLog(folder).find(text) != std::string::npos; }, timeoutMs);
}

// The log line that holds the text, without its time stamp.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string LogLineWith(const std::wstring& folder, const std::string& text)
{
    const std::string log = ProgramLog(folder);
    const size_t at = log.find(text);
    if (at == std::string::npos) return "";
    const size_t start = log.rfind('\n', at);
    const size_t end = log.find('\n', at);
    return log.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

bool IsResponding(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &result) != 0;
}

uint64_t ClockHash(HWND window)
{
    TClientShot shot;
    shot.Take(window);
    return shot.Hash(kClock);
}

long DarkPixels(const TClientShot& shot, const RECT& rect)
{
    long count = 0;
    for (int y = rect.top; y < rect.bottom && y < shot.Height(); ++y)
        for (int x = rect.left; x < rect.right && x < shot.Width(); ++x) {
            const uint32_t p = shot.At(x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) ++count;
        }
    return count;
}

void PressF5(HWND window)
{
    PostMessageW(window, WM_KEYDOWN, VK_F5, 1);
    PostMessageW(window, WM_KEYUP, VK_F5, 0xC0000001);
}

void CheckSampleF5(const std::wstring& program, const std::wstring& folder, const std::wstring& sample)
{
    TProgramRun run(program, folder, sample);
    if (!run.Window()) return;
    WaitForPostedMessages(run.Window());
    PressF5(run.Window());
    Check(WaitForLogText(folder, "Engine has completed: ", 120000), "F5 on the first sample problem completes");
    const std::string line = LogLineWith(folder, "Engine has completed: ");
    std::printf("      log: %s\n", line.c_str());
    Check(line.find("Engine has completed: Nb5:d6") != std::string::npos, "the log line names the sample's key Nb5:d6");
    Check(line.find(" (AllSolutions) : ") != std::string::npos, "the sample marked AllSolutions is solved for all its solutions");
    Check(FindOwnedDialog(run.ProcessId(), run.Window()) == nullptr, "one key: no message box");
}

LRESULT SendNow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A move dragged on the board, from the centre of one square to the centre of another.
void DragOnBoard(HWND window, const char* from, const char* to)
{
    const RECT a = SquareRect(from), b = SquareRect(to);
    SendNow(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((a.left + a.right) / 2, (a.top + a.bottom) / 2));
    SendNow(window, WM_LBUTTONUP, 0, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
}

std::string ShownPlacement(HWND window)
{
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    SendNow(window, WM_COMMAND, CMD_COPY_FEN, 0);
    return ClipboardText();
}

// After a move of each side made by hand, Solve analyses the position reached: its mating continuation is
// logged and played on the board.
void CheckLaterPositionSolve(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    DragOnBoard(window, "h1", "h3");
    DragOnBoard(window, "c3", "c2");
    const std::string placement = ShownPlacement(window);
    std::printf("      shown: %s\n", placement.c_str());
    Check(placement == "8/8/8/8/R7/7R/2k5/4K3", "a move of each side is made on the board");
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    const std::string solved = "8/8/8/8/R7/7R/2k5/4K3 #2: Engine has completed: ";
    Check(WaitForLogText(folder, solved, 120000), "Solve after the moves gives the mate in two of the position reached");
    std::printf("      log: %s\n", LogLineWith(folder, solved).c_str());
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr, "one key: no message box");
    Check(ShownPlacement(window) != placement, "the continuation found is played on the board");
    for (int i = 0; i < 3; ++i) SendNow(window, WM_COMMAND, CMD_MOVE_BACK, 0);
    Check(ShownPlacement(window) == "8/8/8/8/R7/2k5/8/4K2R", "the moves are taken back to the start position");
}

void CheckMateInThreeAndTwoKeys(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitForLogText(folder, "Engine has completed: Rh1-h3", 120000), "the mate in three is solved with Rh1-h3");
    std::printf("      log: %s\n", LogLineWith(folder, "Engine has completed: Rh1-h3").c_str());
    Check(LogLineWith(folder, "Rh1-h3").find("8/8/8/8/R7/2k5/8/4K2R #3: ") != std::string::npos, "the line names the position");
    Check(TakeBackPlayedKey(window, "8/8/8/8/R7/2k5/8/4K2R"), "the key is played on the board, and taken back");
    CheckLaterPositionSolve(run, folder);

    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    WaitForPostedMessages(window);
    PostMessageW(window, WM_COMMAND, CMD_SOLVE_ALL, 0);
    const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 120000);
    Check(box != nullptr, "two keys: the result message appears");
    if (box) {
        const std::wstring text = MessageBoxText(box);
        std::printf("      message: %ls\n", text.c_str());
        Check(text.find(L"More than one solution found: 2") != std::wstring::npos, "the message counts both keys");
        AnswerDialog(box, IDOK);
    }
    // The sample's run in the same folder logged an all-solutions line before: the line of this position.
    const std::string line = LogLineWith(folder, "6k1/8/6K1/8/8/8/8/R1R5 #1 (AllSolutions) : Engine has completed: ");
    std::printf("      log: %s\n", line.c_str());
    Check(line.find("Ra1-a8x") != std::string::npos && line.find("Rc1-c8x") != std::string::npos,
          "the log lists both mating keys");
    Check(TakeBackPlayedKey(window, "6k1/8/6K1/8/8/8/8/R1R5"), "the first key is played on the board, and taken back");
}

LRESULT SendNow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result);
    return (LRESULT)result;
}

// The FEN command of the thread line menu with the mouse resting at (x, y); empty when it copied nothing.
std::string CopyLineFENAt(HWND window, int x, int y)
{
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    SendNow(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendNow(window, WM_COMMAND, CMD_LINE_COPY_FEN, 0);
    return ClipboardText();
}

// While the opening position is solved: resting on a move of the thread line copies the position after
// it, not the shown one; away from the lines the command copies nothing.
void CheckHoveredThreadLine(HWND window)
{
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    std::string placement;
    int hx = 0, hy = 0;
    // The thread lines come once the solve has got going: the panel is searched until one answers.
    WaitUntil([&] {
        for (int y = kPanelText.top + 4; y < kPanelText.bottom && placement.empty(); y += 7)
            for (int x = kPanelText.left + 2; x < kPanelText.right && placement.empty(); x += 4)
                if (!(placement = CopyLineFENAt(window, x, y)).empty()) hx = x, hy = y;
        return !placement.empty();
    }, 30000);
    std::printf("      hovered line: %s\n", placement.c_str());
    int ranks = placement.empty() ? 0 : 1;
    for (char c : placement) ranks += c == '/';
    Check(ranks == 8 && placement != start, "a hovered thread line gives its own position");
    // The main board shows the hovered line's position, and the shown one again away from the lines.
    // The solve goes on meanwhile and a loaded machine may repaint late, so the pair of pictures is taken again
    // (up to five times) until the board differs; the copy away from the lines must be empty every time.
    const RECT boardArea{0, 30, 400, 430};
    bool bAwayEmpty = true, bBoardFollows = false;
    for (int attempt = 0; attempt < 5 && !bBoardFollows; ++attempt) {
        TClientShot away;
        bAwayEmpty = CopyLineFENAt(window, 200, 200).empty() && bAwayEmpty;
        if (!WaitForWindowIdle(window) || !away.Take(window)) continue;
        SendNow(window, WM_MOUSEMOVE, 0, MAKELPARAM(hx, hy));
        bBoardFollows = WaitUntil([&] {
            TClientShot hovered;
            return hovered.Take(window) && hovered.Hash(boardArea) != away.Hash(boardArea);
        }, 3000 + 2000 * attempt);
    }
    Check(bAwayEmpty, "away from the thread lines no line is copied");
    Check(bBoardFollows, "the board shows the hovered line's position");
}

bool ShowsStop(HWND window);
bool ShowsPaused(HWND window);

// Whether the clock stays as it is for a while (it ticks every second while it runs). First the stop or the
// pause has landed: the button shows START or its paused face, and the window has painted what came before.
bool ClockStandsStill(HWND window, bool bPaused = false)
{
    if (!WaitUntil([&] { return bPaused ? ShowsPaused(window) : !ShowsStop(window) && !ShowsPaused(window); }, 30000) ||
        !WaitForPostedMessages(window))
        return false;
    const uint64_t now = ClockHash(window);
    return !WaitUntil([&] { return ClockHash(window) != now; }, 2500);
}

void ClickStartButton(HWND window, int x, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
{
    const LPARAM point = MAKELPARAM(x, 482);
    if (down) SendNow(window, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, point);
    if (up) SendNow(window, up, 0, point);
}

long ButtonPixels(HWND window, uint32_t rgb)
{
    TClientShot shot;
    shot.Take(window);
    return shot.Count(RECT{2, 470, 49, 494}, rgb);
}

bool ShowsStop(HWND window) { return ButtonPixels(window, 0xDC2828) > 300; }
bool ShowsPaused(HWND window) { return ButtonPixels(window, 0xC83C3C) > 300; }

// The START/STOP button answers the mouse as its menu items do: a click starts the solve and a click on STOP
// stops it; Escape does not stop it (Stop solving does); a right click pauses it, the paused button shows its stop strip and its
// resume half, and a click on the strip ends the solve. On the long third problem, then back to the second.
void CheckStartButton(TProgramRun& run)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    WaitForPostedMessages(window);
    uint64_t clock = ClockHash(window);
    ClickStartButton(window, 30);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000), "a click on START starts the solve");
    Check(WaitUntil([&] { return ButtonPixels(window, 0xDC2828) > 300; }, 3000), "the button turns into STOP");
    ClickStartButton(window, 30);
    Check(IsResponding(window) && ClockStandsStill(window), "a click on STOP stops the solve");
    Check(ButtonPixels(window, 0xDC2828) < 50, "the button shows START again");

    // A double click is two clicks: its first click stops the solve, the release of its second press (which
    // comes as WM_LBUTTONDBLCLK) starts it again.
    clock = ClockHash(window);
    ClickStartButton(window, 30);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000), "START again");
    ClickStartButton(window, 30);
    Check(IsResponding(window) && ClockStandsStill(window), "the double click's first click stops the solve");
    clock = ClockHash(window);
    ClickStartButton(window, 30, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000) && WaitUntil([&] { return ShowsStop(window); }, 3000),
          "the double click's second release starts the solve again");
    ClickStartButton(window, 30);
    Check(IsResponding(window) && ClockStandsStill(window) && ButtonPixels(window, 0xDC2828) < 50,
          "a click on STOP stops it once more");

    clock = ClockHash(window);
    PressF5(window);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000), "F5 starts the solve again");
    // Escape only closes the in-place editors: it is no accelerator, and the solve goes on.
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    Check(WaitForPostedMessages(window) && ShowsStop(window), "Escape leaves the solve running");
    clock = ClockHash(window);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000), "the clock runs on after Escape");
    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    Check(IsResponding(window) && ClockStandsStill(window), "Stop solving stops the solve");

    clock = ClockHash(window);
    ClickStartButton(window, 30);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 6000), "START once more");
    ClickStartButton(window, 30, WM_RBUTTONDOWN, 0);
    Check(ClockStandsStill(window, true), "a right click on the button pauses the solve");
    const long white = ButtonPixels(window, 0xFFFFFF), face = ButtonPixels(window, 0xC83C3C);
    std::printf("      paused button: %ld white, %ld face pixels\n", white, face);
    Check(face > 300 && white > 100, "the paused button shows its stop strip and its resume mark");
    ClickStartButton(window, 8);
    Check(WaitUntil([&] { return ButtonPixels(window, 0xC83C3C) < 50 && ButtonPixels(window, 0xDC2828) < 50; }, 30000) &&
              IsResponding(window),
          "a click on the paused button's stop strip ends the solve");
    Check(WaitForPostedMessages(window) && FindOwnedDialog(run.ProcessId(), window) == nullptr, "the stopped solves show no message");
    PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
    WaitForPostedMessages(window);
}

void CheckPauseResumeStop(TProgramRun& run, const std::wstring& folder, const std::wstring& screenshot)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    WaitForPostedMessages(window);
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    // The picture judged is the one that showed the figures: the panel repaints while the solve runs, and a
    // picture taken later may meet it half drawn.
    TClientShot shot;
    bool bTaken = false;
    WaitUntil([&] { return (bTaken = shot.Take(window)) && DarkPixels(shot, kPanelText) > 150; }, 30000);
    Check(bTaken, "progress screenshot taken");
    shot.SaveBmp(screenshot);
    const long text = bTaken ? DarkPixels(shot, kPanelText) : 0;
    std::printf("      progress panel text pixels: %ld\n", text);
    Check(text > 150, "the progress panel shows its figures");
    CheckHoveredThreadLine(window);

    const uint64_t running = ClockHash(window);
    Check(WaitUntil([&] { return ClockHash(window) != running; }, 30000), "the clock runs while solving");
    PostMessageW(window, WM_COMMAND, CMD_PAUSE, 0);
    Check(ClockStandsStill(window, true), "the clock stands still while paused");
    const uint64_t paused = ClockHash(window);
    PostMessageW(window, WM_COMMAND, CMD_RESUME, 0);
    Check(WaitUntil([&] { return ClockHash(window) != paused; }, 30000), "the clock runs again after resume");

    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    Check(WaitForPostedMessages(window) && IsResponding(window), "the window answers after the stop");
    Check(ClockStandsStill(window), "the clock stands still after the stop");
    const uint64_t stopped = ClockHash(window);
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr, "a stopped solve without a key shows no message");
    // The log tells the solve's end as it tells a stopped analysis's: "Engine stopped: ", no key, and its time.
    Check(WaitForLogText(folder, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR #8: Engine stopped:  (", 10000),
          "a stopped solve without a key logs that it was stopped");
    Check(LogLineWith(folder, "rnbqkbnr/pppppppp").find("Engine has completed") == std::string::npos,
          "and nothing that reads as a completed search");
    // The problem is free again: a new start solves (no "pending" message) and its clock runs.
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitUntil([&] { return ClockHash(window) != stopped; }, 30000), "a new solve starts after the stop");
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr, "no pending message for the new start");
}

// The question of the box that appears next, the engine's offer of more threads declined on the way.
std::wstring NextQuestion(TProgramRun& run, HWND& box)
{
    box = nullptr;
    WaitUntil([&] {
        box = FindOwnedDialog(run.ProcessId(), run.Window());
        if (box && MessageBoxText(box).find(L"Engine wants to force") != std::wstring::npos) {
            AnswerDialog(box, IDNO);
            box = nullptr;
        }
        return box != nullptr;
    }, 10000);
    return box ? MessageBoxText(box) : std::wstring();
}

// Leaving a problem while it is solved asks first: Cancel stays with the problem and its solve; No moves on
// and lets the solve go on (the close then counts it).
void CheckNavigationWhileSolving(TProgramRun& run)
{
    const HWND window = run.Window();
    const std::string shown = ShownPlacement(window);
    PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
    HWND box = nullptr;
    std::wstring text = NextQuestion(run, box);
    std::printf("      question at Previous: %ls\n", text.c_str());
    Check(text == L"Search for mate pending. Do you want to stop this task?", "leaving a problem being solved asks first");
    if (box) AnswerDialog(box, IDCANCEL);
    Check(WaitForWindowIdle(window) && ShownPlacement(window) == shown, "Cancel keeps the problem");
    const uint64_t clock = ClockHash(window);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 30000), "and its solve runs on");

    PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
    text = NextQuestion(run, box);
    Check(text == L"Search for mate pending. Do you want to stop this task?", "the question again");
    if (box) AnswerDialog(box, IDNO);
    Check(WaitUntil([&] { return ShownPlacement(window) != shown; }, 30000), "No moves to the previous problem");
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr, "without a question about saving (nothing changed)");

    // Back to the problem still being solved; leaving it with Yes stops its solve: then nothing is asked.
    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    Check(WaitUntil([&] { return ShownPlacement(window) == shown; }, 4000), "Next goes back to the problem being solved");
    PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
    text = NextQuestion(run, box);
    Check(text == L"Search for mate pending. Do you want to stop this task?", "leaving it asks again");
    if (box) AnswerDialog(box, IDYES);
    Check(WaitUntil([&] { return ShownPlacement(window) != shown; }, 4000), "Yes moves to the previous problem");
    // The stopped solve of the problem left has found nothing: that is no "No solution found". The move waited
    // for the solve's end, whose report the window has handled once it has handled what was posted since.
    WaitForPostedMessages(window);
    const HWND report = FindOwnedDialog(run.ProcessId(), window);
    if (report) std::printf("      box after the stop: %ls\n", MessageBoxText(report).c_str());
    Check(report == nullptr, "the stopped solve shows no message");
    if (report) AnswerDialog(report, IDOK);
    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    Check(WaitUntil([&] { return ShownPlacement(window) == shown; }, 4000), "and Next back again");
    PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
    HWND late = nullptr;
    const std::wstring lateText = NextQuestion(run, late);
    if (late) std::printf("      box when leaving the stopped problem: %ls\n", lateText.c_str());
    Check(lateText.empty(), "its solve was stopped: leaving it asks nothing");
    if (late) AnswerDialog(late, IDYES);
    Check(WaitUntil([&] { return ShownPlacement(window) != shown; }, 4000), "and moves to the previous problem");
    // The solve the close below counts.
    PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
    Check(WaitUntil([&] { return ShownPlacement(window) == shown; }, 4000), "the long problem once more");
    const uint64_t before = ClockHash(window);
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitUntil([&] { return ClockHash(window) != before; }, 6000), "its solve starts again");
}

// Position id of the shown start position: the message names the id and the FEN and the clipboard holds it.
void CheckPositionId(TProgramRun& run)
{
    const HWND window = run.Window();
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    PostMessageW(window, WM_COMMAND, CMD_SHOW_POSITION_ID, 0);
    const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(box != nullptr, "the position id is shown");
    if (!box) return;
    const std::wstring text = MessageBoxText(box);
    std::printf("      id: %ls\n", text.c_str());
    Check(text.rfind(L" Id: ", 0) == 0 && text.find(L"\n Id (as a unique file name): ") != std::wstring::npos,
          "the message names the id and its file name");
    Check(text.find(L"\n FEN code: 8/8/8/8/R7/2k5/8/4K2R w") != std::wstring::npos, "the message ends with the FEN");
    const std::string clip = ClipboardText();
    Check(!clip.empty() && std::wstring(clip.begin(), clip.end()) == text, "the clipboard holds the same report");
    AnswerDialog(box, IDOK);
}

// The register-save dialog: it proposes 32 MB, refuses 0 and saves nothing after Cancel.
void CheckRegisterSaveDialog(TProgramRun& run)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_SAVE_TEMP_REGISTER, 0);
    const HWND dialog = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(dialog != nullptr, "saving the register asks for its size");
    if (!dialog) return;
    Check(WindowText(GetDlgItem(dialog, 1700)) == L"32", "the size field proposes 32");
    Check(WindowText(GetDlgItem(dialog, 1711)) == L"Excpected max.file size:", "the size label is in English");
    SendNow(GetDlgItem(dialog, 1700), WM_SETTEXT, 0, (LPARAM)L"0");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const HWND refusal = WaitForOwnedDialog(run.ProcessId(), dialog, 10000);
    Check(refusal != nullptr && MessageBoxText(refusal) == L"Invalid value", "a size of 0 is refused");
    if (refusal) AnswerDialog(refusal, IDOK);
    Check(IsWindow(dialog) != FALSE, "the dialog stays open after the refusal");
    AnswerDialog(dialog, IDCANCEL);
    Check(WaitForWindowIdle(window) && FindOwnedDialog(run.ProcessId(), window) == nullptr, "Cancel saves nothing and says nothing");
}

// The quick regression test with mirror runs: a line per run in RegressionTest.log; the stop command ends
// it during the long last problem, which leaves no line, and a new start is offered again afterwards.
void CheckQuickRegressionTest(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    WriteFileText(folder + L"\\RegressionTest.log", "the previous test\n");
    PostMessageW(window, WM_COMMAND, CMD_QUICK_REGRESSION_TEST, 0);
    const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(question != nullptr && MessageBoxText(question).find(L"RegressionTest.log") != std::wstring::npos,
          "the regression test asks about mirror runs");
    if (!question) return;
    AnswerDialog(question, IDYES);
    const std::wstring log = folder + L"\\RegressionTest.log";
    const bool bDone = WaitUntil([&] { return ReadFileText(log).find("Prob.#2 M1 ") != std::string::npos; }, 180000);
    std::printf("      regression log:\n%s", ReadFileText(log).c_str());
    Check(bDone, "the regression test solves the mirrored second problem");
    Check(ReadFileText(folder + L"\\RegressionTest.log.BAK") == "the previous test\n", "the previous log became the backup");
    const std::string text = ReadFileText(log);
    Check(text.find("] Prob.#1 M0 Rh1-h3 (") != std::string::npos, "the first problem's line names its key");
    Check(text.find("] Prob.#2 M0 R") != std::string::npos, "the second problem has its line");
    const std::string mirrored = text.substr(std::min(text.size(), text.find("] Prob.#2 M1 ")));
    Check(mirrored.find("Rh1-h8") != std::string::npos || mirrored.find("Rf1-f8") != std::string::npos,
          "the mirrored run finds a mirrored key");
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr, "the test shows no result messages");
    // The long last problem is being solved once its clock runs.
    const uint64_t clock = ClockHash(window);
    Check(WaitUntil([&] { return ClockHash(window) != clock; }, 30000), "the test goes on to the long last problem");
    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    Check(WaitForPostedMessages(window) && IsResponding(window), "the window answers after the stop");
    Check(WaitUntil([&] { return !ShowsStop(window); }, 30000), "the stopped test shows START");
    Check(ReadFileText(log).find("Prob.#3") == std::string::npos, "the stopped run leaves no line");
    // START shows once the run is stopped; the test's own thread may still be ending then, and a start in
    // that moment answers "Solving is pending.". Asked again until the test has ended.
    HWND again = nullptr;
    WaitUntil([&] {
        PostMessageW(window, WM_COMMAND, CMD_REGRESSION_TEST, 0);
        again = WaitForOwnedDialog(run.ProcessId(), window, 10000);
        if (!again || MessageBoxText(again).find(L"Regression tests") != std::wstring::npos) return true;
        AnswerDialog(again, IDOK);
        again = nullptr;
        return !WaitUntil([&] { return FindOwnedDialog(run.ProcessId(), window) == nullptr; }, 10000);
    }, 60000);
    Check(again != nullptr && MessageBoxText(again).find(L"Regression tests") != std::wstring::npos,
          "after the stop a new test may start");
    if (again) AnswerDialog(again, IDCANCEL);
    Check(WaitForWindowIdle(window) && ReadFileText(log).find("Prob.#2 M1 ") != std::string::npos,
          "a cancelled start leaves the log alone");
}

// Solve with the heuristics dialog: it shows the engine's choice, refuses a count beyond its field and stays
// open, and OK goes on with the search; a second request of the command opens it again and Cancel stops
// that solve. The picture of the dialog stays in the build folder.
void CheckHeuristicsDialog(TProgramRun& run, const std::wstring& folder, const std::wstring& screenshot)
{
    const HWND window = run.Window();
    const size_t before = CountOf(ProgramLog(folder), "Engine has completed: Rh1-h3");
    PostMessageW(window, WM_COMMAND, CMD_HEURISTICS_SOLVE, 0);
    const HWND dialog = WaitForOwnedDialog(run.ProcessId(), window, 60000);
    Check(dialog != nullptr && WindowText(dialog) == L"Selection of heuristics", "Solve with heuristics opens the dialog");
    if (!dialog) return;
    WaitForWindowIdle(dialog);
    TClientShot shot;
    if (shot.Take(dialog)) shot.SaveBmp(screenshot);
    Check(WindowText(GetDlgItem(dialog, 1420)) == L"0", "the dialog shows the engine's settings");
    SendNow(GetDlgItem(dialog, 1420), WM_SETTEXT, 0, (LPARAM)L"257");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const HWND refusal = WaitForOwnedDialog(run.ProcessId(), dialog, 10000);
    Check(refusal != nullptr && MessageBoxText(refusal) == L"Invalid number of figures to capture for relaxation of band heuristics",
          "a count beyond one byte is refused");
    if (refusal) AnswerDialog(refusal, IDOK);
    Check(IsWindow(dialog) != FALSE, "the dialog stays open after the refusal");
    SendNow(GetDlgItem(dialog, 1420), WM_SETTEXT, 0, (LPARAM)L"0");
    AnswerDialog(dialog, IDOK);
    Check(WaitUntil([&] { return CountOf(ProgramLog(folder), "Engine has completed: Rh1-h3") > before; }, 120000),
          "OK goes on and the solve finds Rh1-h3");
    // The key is played on the board: back at the start position the command solves again.
    Check(TakeBackPlayedKey(window, "8/8/8/8/R7/2k5/8/4K2R"), "the key is played on the board, and taken back");

    PostMessageW(window, WM_COMMAND, CMD_HEURISTICS_SOLVE, 0);
    const HWND again = WaitForOwnedDialog(run.ProcessId(), window, 60000);
    Check(again != nullptr && WindowText(again) == L"Selection of heuristics", "a new solve asks again");
    if (!again) return;
    AnswerDialog(again, IDCANCEL);
    Check(WaitUntil([&] { return !ShowsStop(window); }, 30000) && WaitForPostedMessages(window) && IsResponding(window),
          "the window answers after Cancel");
    Check(CountOf(ProgramLog(folder), "Engine has completed: Rh1-h3") == before + 1, "Cancel stops the solve without a result");
    if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) AnswerDialog(box, IDOK);
}

void PressF3(HWND window)
{
    PostMessageW(window, WM_KEYDOWN, VK_F3, 1);
    PostMessageW(window, WM_KEYUP, VK_F3, 0xC0000001);
}

// Find: a bad range is refused in the dialog, a description word finds the two mates, F3 goes on to the second
// and past it says that nothing more matches; find previous goes back. The picture of the dialog stays in the build folder.
void CheckFindProblems(TProgramRun& run, const std::wstring& screenshot)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_FIND_PROBLEM, 0);
    const HWND dialog = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(dialog != nullptr && WindowText(dialog) == L"Find", "Find opens its dialog");
    if (!dialog) return;
    WaitForWindowIdle(dialog);
    TClientShot shot;
    if (shot.Take(dialog)) shot.SaveBmp(screenshot);
    Check(WindowText(GetDlgItem(dialog, 816)) == L"Only unsolved problems" && IsDlgButtonChecked(dialog, 816) == BST_UNCHECKED,
          "the dialog offers the unsolved problems only, unticked");
    SendNow(GetDlgItem(dialog, 744), WM_SETTEXT, 0, (LPARAM)L"5");
    SendNow(GetDlgItem(dialog, 748), WM_SETTEXT, 0, (LPARAM)L"3");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const HWND refusal = WaitForOwnedDialog(run.ProcessId(), dialog, 10000);
    Check(refusal != nullptr && MessageBoxText(refusal) == L"Improper number of moves", "a mate range of 5 to 3 is refused");
    if (refusal) AnswerDialog(refusal, IDOK);
    SendNow(GetDlgItem(dialog, 744), WM_SETTEXT, 0, (LPARAM)L"");
    SendNow(GetDlgItem(dialog, 748), WM_SETTEXT, 0, (LPARAM)L"");
    SendNow(GetDlgItem(dialog, 710), WM_SETTEXT, 0, (LPARAM)L"MATE");
    AnswerDialog(dialog, IDOK);
    Check(WaitUntil([&] { return ShownPlacement(window) == "8/8/8/8/R7/2k5/8/4K2R"; }, 30000), "the first problem found is shown");
    // The key goes to the window once the search's dialog has gone and the problem's switch is handled.
    WaitForWindowIdle(window);
    PressF3(window);
    Check(WaitUntil([&] { return ShownPlacement(window) == "6k1/8/6K1/8/8/8/8/R1R5"; }, 30000), "F3 goes to the next problem found");
    WaitForWindowIdle(window);
    PressF3(window);
    const HWND none = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(none != nullptr && MessageBoxText(none).rfind(L"No problem found that matches search criteria", 0) == 0,
          "past the last one F3 says that nothing more matches");
    if (none) AnswerDialog(none, IDOK);
    // Shift+F3's command (a posted Shift does not reach the accelerators).
    PostMessageW(window, WM_COMMAND, CMD_FIND_PREVIOUS, 0);
    Check(WaitUntil([&] { return ShownPlacement(window) == "8/8/8/8/R7/2k5/8/4K2R"; }, 10000), "find previous goes back to the first");
    if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) AnswerDialog(box, IDOK);
}

// Find similar positions starts the heuristics log afresh as every search does: a log left by an earlier
// search by heuristics would otherwise name a problem as the one under analysis.
void CheckSimilarSearchEmptiesHeuristicsLog(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    const std::wstring log = folder + L"\\SearchHeuristics.log";
    Check(WriteFileText(log, "3\n"), "a heuristics log of an earlier search written");
    PostMessageW(window, WM_COMMAND, CMD_FIND_SIMILAR, 0);
    // The search runs inside the command; its answer is a box or the move to a similar problem.
    Check(WaitUntil([&] { return ReadFileText(log).empty(); }, 30000), "find similar positions empties the heuristics log");
    WaitForPostedMessages(window);
    if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) AnswerDialog(box, IDOK);
    WaitForWindowIdle(window);
}

// The FEN check of a text file: one placement of the open file, one that is missing and is written out.
void CheckFenFileCheck(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    const std::wstring notes = folder + L"\\notes.txt";
    WriteFileText(notes, "known 8/8/8/8/R7/2k5/8/4K2R w\nnew one: 7k/8/6K1/8/8/8/8/Q7 w - - 0 1\n");
    PostMessageW(window, WM_COMMAND, CMD_CHECK_FEN_FILE, 0);
    const HWND files = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(files != nullptr && ChooseFileInDialog(files, notes), "the FEN check asks for the text file");
    const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(question != nullptr && MessageBoxText(question).find(L"notes.txt.FENNotFound.txt") != std::wstring::npos,
          "it names the file it will write");
    if (question) AnswerDialog(question, IDYES);
    const HWND result = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(result != nullptr && MessageBoxText(result).rfind(L"2 FEN code(s) found.\n\n1 of them", 0) == 0, "two codes, one missing");
    if (result) AnswerDialog(result, IDOK);
    Check(ReadFileText(notes + L".FENNotFound.txt") == "new one: 7k/8/6K1/8/8/8/8/Q7 w - - 0 1\r\n",
          "the missing code's line is written as a text line of Windows");
    DeleteFileW(notes.c_str());
    DeleteFileW((notes + L".FENNotFound.txt").c_str());
}

// The regression test's checks: the GUI checks along the main variant (the defence and the continuation of the
// first problem agree, also with a count past the variant's end; the fourth one's variant names another
// defence, and its checks go on after that difference: the continuation it names cannot be played after the
// defence the analysis finds, Ke1-d1 standing next to the black king on c2), a REQUIRES type without data skips its problem, an
// ALLSOLUTIONSREQUIRES type without data solves for one solution (the normal and the mirrored run), and a
// problem that checks only the order of White's first moves gets the order's line. The problems run in the
// order the file gives them, which is not number order: the third problem stands after the fourth.
const char* const kRegressionFile =
    "UTF-8\n\n\n"
    "1 #3 NoMirror GUICHECK 2\n//!VARIANTS\n//!{Main variant} Rh1-h3 Kc3-c2 Ra4-b4\n//!ENDVARIANTS\n"
    "{\n\tDescription: Checked along its variant\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n\n"
    "2 #2 Requires Q\n{\n\tDescription: Needs data\n\tFEN: 7k/8/6K1/8/8/8/8/Q7\n}\n\n"
    "4 #3 NoMirror GUICHECK\n//!VARIANTS\n//!{Main variant} Rh1-h3 Kc3-b2 Ke1-d1\n//!ENDVARIANTS\n"
    "{\n\tDescription: A variant with another defence\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n\n"
    "3 #1 AllSolutions AllSolutionsRequires Q\n{\n\tDescription: All keys need data\n\tFEN: 6k1/8/6K1/8/8/8/8/R1R5\n}\n\n"
    "5 #2 NoMirror\n{\n\tDescription: The order of the first moves only\n\tFEN: 7k/8/6K1/8/8/8/8/R7\n"
    "\tExpectedSortWhiteMovesOnly: Kg6-f6\n}\n";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

void CheckRegressionTestChecks(TProgramRun& run, const std::wstring& folder)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_REGRESSION_TEST, 0);
    const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    Check(question != nullptr, "the regression test asks about mirror runs");
    if (!question) return;
    AnswerDialog(question, IDYES);
    const std::wstring log = folder + L"\\RegressionTest.log";
    // The log is a text file: its lines end with CR LF here. The fifth problem's line is the last one.
    std::string text;
    const bool bDone = WaitUntil([&] {
        text = ReadFileText(log);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text.find("Test #5 M0 ") != std::string::npos;
    }, 180000);
    std::printf("      regression log:\n%s", text.c_str());
    Check(bDone, "the regression test reaches the fifth problem");
    Check(text.find("] Test #1 M0 ok (") != std::string::npos, "the first problem agrees with its variant");
    Check(text.find("Test #1 M1") == std::string::npos, "NoMirror: no mirrored run");
    Check(text.find("Requires clause not satisfied\n") == 0 || text.find("\nRequires clause not satisfied\n") != std::string::npos,
          "a REQUIRES type without data is logged");
    Check(text.find("Prob.#2") == std::string::npos && text.find("Test #2") == std::string::npos, "and its problem is skipped");
    Check(text.find("AllSolutionsRequires clause not satisfied\n") != std::string::npos, "the missing ALLSOLUTIONSREQUIRES type is logged");
    Check(text.find("[SnglSolution,") != std::string::npos && text.find("Prob.#3 M0 R") != std::string::npos &&
              text.find("Prob.#3 M1 R") != std::string::npos,
          "that problem is solved for one solution, also mirrored");
    const size_t fourth = text.find("] Test #4 M0 ok (");
    Check(fourth != std::string::npos, "the fourth problem's key agrees");
    Check(text.find("Failed: Error in best defence:\n\nexpected Kc3-b2\nfound Kc3-c2\n") != std::string::npos,
          "the GUI check finds the other defence");
    const size_t fifth = text.find("Test #5 M0 ");
    const size_t third = text.find("Prob.#3 M0 R");
    Check(third != std::string::npos && third > fourth && third < fifth, "the problems run in file order, not number order");
    Check(text.find("Failed: ") > fourth && text.find("Failed: ") < fifth, "only the fourth problem's checks fail, after its line");
    // The defence differs, and the continuation step still runs from the board the analysis left.
    const size_t auxMate = text.find("Failed: Error in auxMate:\n\nexpected Ke1-d1\nfound ");
    Check(auxMate != std::string::npos && auxMate > text.find("found Kc3-c2\n") && auxMate < fifth, "the checks go on after a difference");
    Check(Occurrences(text, "Failed: ") == 2, "each step logs once");
    Check((text.find("Test #5 M0 ok (") == fifth && text.find(") - ExpectedSortWhiteMovesOnly.\n", fifth) != std::string::npos) ||
              text.find("Test #5 M0 failed: ExpectedSortWhiteMoves failed: move ") == fifth,
          "a check of the first moves' order alone gets the order's line");
    // The last line is written before the test has ended: the mirrored run of the fifth problem still shows it
    // at its start, although that run is skipped. A user sees the end when the command asks its question again
    // instead of answering that solving is pending.
    bool bEnded = false;
    WaitUntil([&] {
        PostMessageW(window, WM_COMMAND, CMD_REGRESSION_TEST, 0);
        const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 10000);
        if (!box) return false;
        const std::wstring boxText = MessageBoxText(box);
        bEnded = boxText.rfind(L"Regression tests are usually", 0) == 0;
        AnswerDialog(box, bEnded ? IDCANCEL : IDOK);
        WaitUntil([box] { return !IsWindow(box); }, 5000);
        return bEnded;
    }, 60000);
    Check(bEnded, "the regression test ends, and a second one is refused while it runs");
}

// The move-choice game: a new game problem starts from the initial position in position-setting mode, the
// user leaves the mode, plays e2-e4 and Solve answers with a move of Black.
void CheckGameMove(TProgramRun& run)
{
    const HWND window = run.Window();
    PostMessageW(window, WM_COMMAND, CMD_MOVE_CHOICE_GAME, 0);
    WaitUntil([&] { return ShownPlacement(window) == "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"; }, 10000);
    const std::string start = ShownPlacement(window);
    Check(start == "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "a new game starts from the initial position");
    SendMessageW(window, WM_COMMAND, CMD_TOGGLE_POSITION_SETTING, 0);
    DragOnBoard(window, "e2", "e4");
    const std::string played = ShownPlacement(window);
    Check(played == "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "the user's move is made");
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    std::string answered;
    WaitUntil([&] { return (answered = ShownPlacement(window)) != played; }, 20000);
    std::printf("      answered: %s\n", answered.c_str());
    Check(answered != played && answered.find("4P3/8/PPPP1PPP/RNBQKBNR") != std::string::npos &&
              answered.substr(0, answered.find("/8/8/")) != "rnbqkbnr/pppppppp",
          "Solve answers with a move of Black");
    if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) {
        std::printf("      box: %ls\n", MessageBoxText(box).c_str());
        AnswerDialog(box, IDOK);
    }
}

// The private memory of the program's process in megabytes (0 when it cannot be read): most of it, after a
// long solve, is the temporary register.
unsigned long ProcessMegabytes(DWORD processId)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return 0;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    const bool bRead = K32GetProcessMemoryInfo(process, (PROCESS_MEMORY_COUNTERS*)&counters, sizeof counters) != 0;
    CloseHandle(process);
    // Wine fills in some of the counters only.
    const SIZE_T bytes = std::max({counters.PrivateUsage, counters.PagefileUsage, counters.WorkingSetSize});
    return bRead ? (unsigned long)(bytes >> 20) : 0;
}

// A file as users make it: problems 1 and 2 with full FEN lines (a problem file keeps the placement only),
// problem 3 plain. The read stops at problem 1: the window names it, has the keyboard afterwards, starts with
// the starter problem and no file name, and the file stays as it was.
const char* const kFullFenFile =
    "UTF-8\n\n"
    "1 #2\n{\n\tDescription: full FEN\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1\n}\n\n"
    "2 #2\n{\n\tDescription: Black to move\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 b - - 0 1\n}\n\n"
    "3 #3\n{\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n";

void CheckFullFenFile(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[a problem file with full FEN lines]\n");
    const std::wstring path = folder + L"\\fullfen.cp";
    Check(WriteFileText(path, kFullFenFile), "the file with full FEN lines written");
    TProgramRun run(program, folder, path, false);
    const HWND window = run.Window();
    if (!window) return;
    const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 10000);
    const std::wstring note = box ? MessageBoxText(box) : L"";
    std::printf("      note: %ls\n", note.c_str());
    Check(note.find(L"Error parsing problem 1: ") != std::wstring::npos, "the note names problem 1");
    Check(note.find(L"problem 2") == std::wstring::npos && note.find(L"problem 3") == std::wstring::npos,
          "the note names no other problem");
    if (box) AnswerDialog(box, IDOK);
    const bool bActive = WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) != FALSE && info.hwndActive == window;
    }, 10000);
    Check(bActive, "the window is active after the note (Alt+F4 reaches it)");
    // The read stopped at problem 2: the window starts with the starter problem and no file name, so nothing
    // the program does can write over the file.
    const bool bUntitled = WaitUntil([&] {
        wchar_t title[256] = L"";
        GetWindowTextW(window, title, 256);
        return std::wstring(title) == L"Karvenlode";
    }, 10000);
    Check(bUntitled, "the title names no file after the failed read");
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 3000)) AnswerDialog(question, IDNO);
    Check(run.WaitForEnd(15000), "the program ends after the full FEN file");
    Check(ReadFileText(path) == kFullFenFile, "the file with the unreadable problem stays as it was");
    DeleteFileW(path.c_str());
    DeleteFileW((path + L".BAK").c_str());
}

// Whether the status line under the board holds no text: its pixels are all of one colour.
bool IsStatusLineBlank(HWND window)
{
    TClientShot shot;
    if (!shot.Take(window)) return false;
    const RECT line{57, 471, 550, 500};
    return shot.Count(line, shot.At(line.left, line.top)) == (long)(line.right - line.left) * (line.bottom - line.top);
}

// A user's long solve of a new problem, closed while it runs: Ctrl+N, a pasted FEN, #8, START with the threads
// question accepted, then Alt+F4 after solveMs with its temporary register grown. The question about the
// changes comes first and is answered No (so the new problem is to be dropped), the one about the running
// solve Yes. The program must end within seconds with "Program close" in its log: the close stops and joins
// every thread before the problem and its register go.
void CheckCloseAfterLongSolve(const std::wstring& program, const std::wstring& folder, const std::wstring& problems, DWORD solveMs)
{
    std::printf("[close after a long solve]\n");
    TProgramRun run(program, folder, problems);
    const HWND window = run.Window();
    if (!window) return;
    WaitForPostedMessages(window);
    // The first problem solved: its result stands in the status line, also after Ctrl+N made a new problem.
    const size_t solvedBefore = CountOf(ProgramLog(folder), "Engine has completed");
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    Check(WaitUntil([&] { return CountOf(ProgramLog(folder), "Engine has completed") > solvedBefore; }, 20000), "problem 1 is solved first");
    if (const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 1500)) AnswerDialog(box, IDOK);
    Check(WaitUntil([&] { return !IsStatusLineBlank(window); }, 10000), "the result stands in the status line");
    PostMessageW(window, WM_COMMAND, CMD_NEW_PROBLEM, 0);
    if (const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 1500)) {
        std::printf("      box at Ctrl+N: %ls\n", MessageBoxText(box).c_str());
        AnswerDialog(box, IDYES);
    }
    WaitForPostedMessages(window);
    Check(!IsStatusLineBlank(window), "a new problem leaves the status line as it was (no solve had to be stopped)");
    // The stipulation changes in the position-setting mode the new problem opens in, before the paste.
    for (int i = 0; i < 6; ++i) PostMessageW(window, WM_COMMAND, CMD_STIPULATION_PLUS_1, 0);
    WaitForPostedMessages(window);
    if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) {
        std::printf("      box at the stipulation: %ls\n", MessageBoxText(box).c_str());
        AnswerDialog(box, IDOK);
    }
    Check(PutClipboardText("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1"), "FEN put on the clipboard");
    PostMessageW(window, WM_COMMAND, CMD_PASTE, 0);
    if (const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 1500)) {
        std::printf("      box at the paste: %ls\n", MessageBoxText(box).c_str());
        AnswerDialog(box, IDOK);
    }
    WaitForWindowIdle(window);
    const unsigned long before = ProcessMegabytes(run.ProcessId());
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    const DWORD solveStart = GetTickCount();
    bool bThreadsAccepted = false;
    while (GetTickCount() - solveStart < solveMs) {
        if (const HWND box = FindOwnedDialog(run.ProcessId(), window)) {
            const std::wstring text = MessageBoxText(box);
            std::printf("      box during the solve: %ls\n", text.c_str());
            if (text.find(L"Engine wants to force") != std::wstring::npos) {
                bThreadsAccepted = true;
                // The question leaves the window its input: STOP and the menus answer while it waits.
                Check(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, 2000), "the window stays enabled under the threads question");
            }
            AnswerDialog(box, IDYES);
        }
        PumpFor(250);
    }
    const unsigned long grown = ProcessMegabytes(run.ProcessId());
    Check(FindOwnedDialog(run.ProcessId(), window) == nullptr && !WaitForLogText(folder, "#8: Engine has completed", 0),
          "the #8 still runs when the window is closed");
    std::printf("      threads question accepted: %s; private memory %lu MB before the solve, %lu MB after %lu s\n",
                bThreadsAccepted ? "yes" : "no (not asked)", before, grown, solveMs / 1000);
    PostMessageW(window, WM_CLOSE, 0, 0);
    std::wstring first, second;
    if (const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 5000)) {
        first = MessageBoxText(box);
        AnswerDialog(box, first.find(L"There are changes") != std::wstring::npos ? IDNO : IDYES);
    }
    if (const HWND box = WaitForOwnedDialog(run.ProcessId(), window, 5000)) {
        second = MessageBoxText(box);
        AnswerDialog(box, second.find(L"There are changes") != std::wstring::npos ? IDNO : IDYES);
    }
    const DWORD answered = GetTickCount();
    std::printf("      questions at close: \"%ls\", then \"%ls\"\n", first.c_str(), second.c_str());
    Check(first.find(L"There are changes in the current problem.") != std::wstring::npos, "the close asks about the changes first");
    Check(second.find(L"Search for solution is pending for 1 problem(s).") != std::wstring::npos, "then about the running solve");
    const bool bEnded = run.WaitForEnd(10000);
    std::printf("      ended: %s, %lu ms after the last answer\n", bEnded ? "yes" : "no", GetTickCount() - answered);
    Check(bEnded, "the program ends within 10 s of the close after a long solve");
    const std::string log = ProgramLog(folder);
    Check(log.rfind("Program close (") != std::string::npos && log.rfind("Program close (") > log.rfind("Program opened"),
          "the log ends the run with \"Program close\"");
    // The solve that the close stopped has its line, before the close's.
    const size_t stoppedLine = log.rfind("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R #8: Engine stopped: ");
    Check(stoppedLine != std::string::npos && stoppedLine > log.rfind("Program opened") && stoppedLine < log.rfind("Program close ("),
          "the solve stopped by the close logs that it was stopped");
}

// Problems whose engine asks for another thread count at once: #8 with 3 to 9 White moves at the root (the
// king's three and one step of each pawn on the third rank); which of them asks depends on the threads per
// level, that is on the machine's cores.
std::string ThreadsQuestionFile()
{
    const char* const pawns[] = {"8", "2P5", "2PP4", "2PPP3", "2PPPP2", "2PPPPP1", "2PPPPPP"};
    std::string text = "UTF-8\n\n";
    for (int k = 0; k < 7; ++k)
        text += std::to_string(k + 1) + " #8\n{\n\tFEN: 7k/ppppp3/8/8/8/" + pawns[k] + "/8/K7\n}\n\n";
    return text;
}

int OuterHeight(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// The engine's question about the thread count, found while the solve starts; other boxes are answered.
HWND WaitForThreadsQuestion(TProgramRun& run, DWORD timeoutMs)
{
    HWND box = nullptr;
    WaitUntil([&] {
        box = FindOwnedDialog(run.ProcessId(), run.Window());
        if (box && MessageBoxText(box).find(L"Engine wants to force") == std::wstring::npos) {
            AnswerDialog(box, IDOK);
            box = nullptr;
        }
        return box != nullptr;
    }, timeoutMs);
    return box;
}

// The threads question of a problem of the file, asked by the first of them that asks on this machine; null
// when none does. `afterStep` runs after each move to the next problem and each start.
HWND AskForThreads(TProgramRun& run, const std::function<void()>& afterStep = {})
{
    const HWND window = run.Window();
    HWND box = nullptr;
    for (int k = 0; k < 7 && !box; ++k) {
        if (k) {
            PostMessageW(window, WM_COMMAND, CMD_NEXT_PROBLEM, 0);
            WaitForPostedMessages(window);
            if (afterStep) afterStep();
        }
        PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
        box = WaitForThreadsQuestion(run, 8000);
        if (afterStep) afterStep();
        if (!box) {
            PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
            WaitForPostedMessages(window);
            if (const HWND report = FindOwnedDialog(run.ProcessId(), window)) AnswerDialog(report, IDOK);
        }
    }
    return box;
}

// The threads question of the file the run opened, as AskForThreads finds it; when it comes, the window under it
// must still take input.
HWND OpenThreadsQuestion(TProgramRun& run)
{
    const HWND window = run.Window();
    WaitForPostedMessages(window);
    const HWND box = AskForThreads(run);
    std::printf("      the threads question %s\n", box ? "came" : "did not come on this machine");
    if (box) Check(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, 5000), "the window takes input under the question");
    return box;
}

// A left click of the mouse at a point of the screen, as the user makes it (the system's input, not a posted
// message: only a real click activates the window under it and brings it to the top).
void ClickScreenPoint(POINT point)
{
    SetCursorPos(point.x, point.y);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// Whether the box is the window the user sees at the centre of the box (the box or one of its controls).
bool IsInFrontAtItsCentre(HWND box)
{
    RECT rect{};
    if (!IsWindow(box) || !IsWindowVisible(box) || !GetWindowRect(box, &rect)) return false;
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    const HWND seen = WindowFromPoint(centre);
    return seen && (seen == box || GetAncestor(seen, GA_ROOT) == box);
}

// A click on the main window while the engine's question about the thread count is up: the window takes the
// click (its input stays enabled under the question), and the question stays in front of it, where the user
// can still read and answer it. The point clicked is a square of the board that the question does not cover.
void CheckThreadsQuestionStaysInFront(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[threads question in front of the window]\n");
    const std::wstring path = folder + L"\\threads.cp";
    Check(WriteFileText(path, ThreadsQuestionFile()), "the problems that ask for threads written");
    TProgramRun run(program, folder, path);
    const HWND window = run.Window();
    if (!window) return;
    const HWND box = OpenThreadsQuestion(run);
    if (box) {
        Check(WaitUntil([&] { return IsInFrontAtItsCentre(box); }, 10000), "the question is in front when it comes");
        RECT boxRect{};
        GetWindowRect(box, &boxRect);
        // A board square away from the question: the left column when the box stands to the right, else the right one.
        POINT point{0, 0};
        for (const char* square : {"a1", "a8", "h1", "h8", "a4", "h4"}) {
            const RECT cell = SquareRect(square);
            POINT candidate{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
            ClientToScreen(window, &candidate);
            if (!PtInRect(&boxRect, candidate)) {
                point = candidate;
                break;
            }
        }
        ClickScreenPoint(point);
        // The click activates the window and brings it to the top; the question must then be in front of it
        // again, and stay there: in front without a break for a second.
        Check(WaitUntil([&] { return GetForegroundWindow() == window; }, 10000), "the click activates the window");
        DWORD since = 0;
        const bool bInFront = WaitUntil([&] {
            if (!IsInFrontAtItsCentre(box)) {
                since = 0;
                return false;
            }
            if (!since) since = GetTickCount();
            return GetTickCount() - since >= 1000;
        }, 15000);
        Check(bInFront, "after a click on the window the question stays in front of it");
        Check(IsWindow(box) && IsWindowVisible(box), "the question is still open after the click");
        SetCursorPos(0, 0);
        if (IsWindow(box)) AnswerDialog(box, IDNO);
    }
    PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
    WaitForPostedMessages(window);
    if (const HWND report = FindOwnedDialog(run.ProcessId(), window)) AnswerDialog(report, IDOK);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 3000)) AnswerDialog(question, IDYES);
    Check(run.WaitForEnd(15000), "the program ends after the question");
    DeleteFileW(path.c_str());
}

// STOP while the engine's question about the thread count is up: the click answers the question and ends the
// solve, the button shows START, and the next START asks again (one question per solve). The window keeps
// its height all along: starting, stopping and moving to another problem do not resize it.
void CheckStopOnThreadsQuestion(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[STOP on the threads question]\n");
    const std::wstring path = folder + L"\\threads.cp";
    Check(WriteFileText(path, ThreadsQuestionFile()), "the problems that ask for threads written");
    TProgramRun run(program, folder, path);
    const HWND window = run.Window();
    if (!window) return;
    WaitForPostedMessages(window);
    const int height = OuterHeight(window);
    bool bSameHeight = true;
    const HWND box = AskForThreads(run, [&] { bSameHeight = bSameHeight && OuterHeight(window) == height; });
    std::printf("      window height %d; the threads question %s\n", height, box ? "came" : "did not come on this machine");
    if (box) {
        Check(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, 5000), "the window takes input under the question");
        const LPARAM point = MAKELPARAM(30, 482);
        const DWORD clicked = GetTickCount();
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(window, WM_LBUTTONUP, 0, point);
        // The stop lands within a fraction of a second: the question is gone well within 1.5 s of the click (a
        // window that waited for a timer or a window manager would take seconds).
        const bool bClosed = WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
        const DWORD closedMs = GetTickCount() - clicked;
        std::printf("      the question closed %lu ms after the click on STOP\n", (unsigned long)closedMs);
        Check(bClosed && closedMs < 1500, "STOP closes the threads question within 1.5 s");
        // The click's stop waits for the solve's end: once it is handled, the question is gone and START shows.
        Check(WaitForPostedMessages(window) && (!IsWindow(box) || !IsWindowVisible(box)), "STOP answers the question at once");
        Check(WaitUntil([&] { return !ShowsStop(window); }, 10000) && FindOwnedDialog(run.ProcessId(), window) == nullptr,
              "the stopped solve shows START and no message");
        bSameHeight = bSameHeight && OuterHeight(window) == height;
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(window, WM_LBUTTONUP, 0, point);
        const HWND again = WaitForThreadsQuestion(run, 20000);
        Check(again != nullptr, "the next START asks about the threads again");
        if (again) AnswerDialog(again, IDNO);
        bSameHeight = bSameHeight && OuterHeight(window) == height;
        PostMessageW(window, WM_COMMAND, CMD_STOP, 0);
        WaitForPostedMessages(window);
        PostMessageW(window, WM_COMMAND, CMD_PREVIOUS_PROBLEM, 0);
        WaitForPostedMessages(window);
    }
    bSameHeight = bSameHeight && OuterHeight(window) == height;
    Check(bSameHeight, "the window keeps its height through solves, stops and other problems");
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 3000)) AnswerDialog(question, IDYES);
    Check(run.WaitForEnd(15000), "the program ends after the threads question");
    DeleteFileW(path.c_str());
}

// A quit that comes while a search by heuristics looks at the find dialog's messages ends the search and then
// the program: the search puts it back for the program's own message loop (taken and dropped, it left the
// program running). The search looks at the messages at its first problem and every ten problems after it.
void CheckQuitDuringHeuristicSearch(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[quit during a search by heuristics]\n");
    const std::wstring path = folder + L"\\openings.cp";
    std::string file = "UTF-8\n\n\n";
    for (int i = 1; i <= 60; ++i)
        file += std::to_string(i) + " #8\n{\n\tDescription: Opening " + std::to_string(i) +
                "\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n\n";
    Check(WriteFileText(path, file), "the file of sixty openings written");
    {
        TProgramRun run(program, folder, path);
        const HWND window = run.Window();
        if (!window) return;
        WaitForPostedMessages(window);
        PostMessageW(window, WM_COMMAND, CMD_FIND_PROBLEM, 0);
        const HWND dialog = WaitForOwnedDialog(run.ProcessId(), window, 10000);
        Check(dialog != nullptr && WindowText(dialog) == L"Find", "Find opens its dialog");
        if (!dialog) return;
        WaitForWindowIdle(dialog);
        SendNow(GetDlgItem(dialog, 855), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        const HWND question = WaitForOwnedDialog(run.ProcessId(), dialog, 10000);
        Check(question != nullptr && MessageBoxText(question).rfind(L"Search by heuristics is selected", 0) == 0,
              "a search for forced safe mode asks first");
        if (!question) return;
        AnswerDialog(question, IDOK);
        // The label is read without a message: the dialog's thread is inside the search.
        const HWND label = GetDlgItem(dialog, 850);
        const bool bRunning = WaitUntil([&] {
            wchar_t shown[128] = {};
            GetWindowTextW(label, shown, 128);
            return std::wcsncmp(shown, L"Problems found: ", 16) == 0;
        }, 30000);
        Check(bRunning, "the search tells its progress");
        PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
        Check(run.WaitForEnd(120000), "a quit during the search ends the program");
    }
    for (const wchar_t* name : {L"\\openings.cp", L"\\SearchProblems.log", L"\\SearchHeuristics.log"}) DeleteFileW((folder + name).c_str());
}

// The close's question about the solves still running, once it is the box owned by the window; other boxes
// (a threads question still closing) are left alone.
HWND WaitForQuitQuestion(TProgramRun& run, DWORD timeoutMs)
{
    HWND box = nullptr;
    WaitUntil([&] {
        box = FindOwnedDialog(run.ProcessId(), run.Window());
        if (box && MessageBoxText(box).find(L"Search for solution is pending for ") == std::wstring::npos) box = nullptr;
        return box != nullptr;
    }, timeoutMs);
    return box;
}

// Alt+F4 (and File -> Exit) while the threads question of a solve is open: the close asks its own question and
// leaves the solve's open beside it. No keeps the program and its solve, still asking; answered No, the solve
// goes on with the threads it has and asks no more. Yes ends both.
void CheckCloseOnThreadsQuestion(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[close on the threads question]\n");
    const std::wstring path = folder + L"\\threads.cp";
    Check(WriteFileText(path, ThreadsQuestionFile()), "the problems that ask for threads written");
    TProgramRun run(program, folder, path);
    const HWND window = run.Window();
    if (!window) return;
    const HWND box = OpenThreadsQuestion(run);
    if (box) {
        // Alt+F4 on the main window.
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        const HWND quit = WaitForQuitQuestion(run, 10000);
        Check(quit != nullptr, "the close asks about the solve still running");
        Check(IsWindow(box) && IsWindowVisible(box), "the close leaves the threads question open");
        if (quit) {
            std::printf("      question at close: %ls\n", MessageBoxText(quit).c_str());
            AnswerDialog(quit, IDNO);
        }
        // The program stays, and so does the solve with its question. Answered No, the solve goes on, on the
        // threads it has: it asks no more. The next box, if one comes while the solve runs, is its result.
        Check(IsWindow(window) != FALSE, "after No the program goes on");
        Check(IsWindow(box) && IsWindowVisible(box), "after No the threads question is still open");
        if (IsWindow(box)) AnswerDialog(box, IDNO);
        HWND next = nullptr;
        WaitUntil([&] { return (next = FindOwnedDialog(run.ProcessId(), window)) != nullptr || !ShowsStop(window); }, 30000);
        const std::wstring nextText = next ? MessageBoxText(next) : std::wstring();
        if (next) std::printf("      box after No: %ls\n", nextText.c_str());
        Check(nextText.find(L"Engine wants to force") == std::wstring::npos, "after its question's No the solve asks nothing more");
        const bool bRunning = !next && ShowsStop(window);
        std::printf("      after No the solve %s\n", bRunning ? "still runs" : "has ended");
        if (next) AnswerDialog(next, IDOK);
        // File -> Exit: with the solve still running it asks again, and Yes ends the program with its solve.
        PostMessageW(window, WM_COMMAND, CMD_EXIT, 0);
        if (bRunning) {
            const HWND again = WaitForQuitQuestion(run, 10000);
            Check(again != nullptr, "File -> Exit asks about the solve still running");
            if (again) AnswerDialog(again, IDYES);
        } else if (const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 3000)) {
            AnswerDialog(question, IDNO);
        }
        Check(run.WaitForEnd(20000), "File -> Exit ends the program");
    } else {
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (const HWND question = WaitForOwnedDialog(run.ProcessId(), window, 3000)) AnswerDialog(question, IDYES);
        Check(run.WaitForEnd(15000), "the program ends");
    }
    DeleteFileW(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: SolvingGuiDriver <Karvenlode.exe> <sample_problems.cp> <progress screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring sample = ToWindowsPath(argv[2]);
    const std::wstring screenshot = ToWindowsPath(argv[3]);
    const std::wstring folder = MakeProgramFolder(L"kvsolve");
    // Positions of few men are asked of the online tablebase: here of a closed port of this machine.
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(9));

    // "--threads-question": only the threads question in front of the window.
    if (argc >= 5 && std::strcmp(argv[4], "--threads-question") == 0) {
        CheckThreadsQuestionStaysInFront(program, folder);
        std::printf("%d failure(s)\n", Failures);
        return Failures == 0 ? 0 : 1;
    }
    CheckSampleF5(program, folder, sample);

    const std::wstring problems = folder + L"\\solving.cp";
    Check(WriteFileText(problems, kProblemFile), "problem file written");
    // "--long-close SECONDS": only the close after a long solve, of that many seconds (a user's three minutes
    // and more, by hand of the driver).
    if (argc >= 6 && std::strcmp(argv[4], "--long-close") == 0) {
        CheckCloseAfterLongSolve(program, folder, problems, (DWORD)std::atoi(argv[5]) * 1000);
        std::printf("%d failure(s)\n", Failures);
        return Failures == 0 ? 0 : 1;
    }
    {
        TProgramRun run(program, folder, problems);
        if (run.Window()) {
            WaitForPostedMessages(run.Window());
            CheckMateInThreeAndTwoKeys(run, folder);
            CheckStartButton(run);
            CheckPauseResumeStop(run, folder, screenshot);
            CheckNavigationWhileSolving(run);
            // A solve still running when the window closes ends before the program does.
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            // The engine may have asked to go on with more threads first: that question is declined.
            HWND question = nullptr;
            WaitUntil([&] {
                question = FindOwnedDialog(run.ProcessId(), run.Window());
                if (question && MessageBoxText(question).find(L"Engine wants to force") != std::wstring::npos) {
                    AnswerDialog(question, IDNO);
                    question = nullptr;
                }
                return question != nullptr;
            }, 10000);
            Check(question != nullptr, "closing while solving asks first");
            if (question) {
                const std::wstring text = MessageBoxText(question);
                Check(text.find(L"Search for solution is pending for 1 problem(s).") != std::wstring::npos, "the question counts one solve");
                AnswerDialog(question, IDYES);
            }
            const DWORD answered = GetTickCount();
            // The solve was started just before the close; its stop lands within a fraction of a second, and so
            // does the program's end. The bound is generous for a loaded machine under Wine: a program that hangs
            // in its exit (a solve thread that faulted while it ended) never gets there.
            const bool bEnded = run.WaitForEnd(15000);
            if (bEnded) std::printf("      ended %lu ms after the answer\n", GetTickCount() - answered);
            Check(bEnded, "the program ends with its solve stopped");
            if (!bEnded) {
                const std::string log = ProgramLog(folder);
                std::printf("      log tail: %s\n", log.substr(log.size() > 600 ? log.size() - 600 : 0).c_str());
                if (const HWND box = FindOwnedDialog(run.ProcessId(), run.Window()))
                    std::printf("      open box: %ls\n", MessageBoxText(box).c_str());
                TClientShot shot;
                if (shot.Take(run.Window())) shot.SaveBmp(screenshot + L".close.bmp");
            }
        }
    }
    CheckCloseAfterLongSolve(program, folder, problems, 20000);
    CheckFullFenFile(program, folder);
    CheckStopOnThreadsQuestion(program, folder);
    CheckThreadsQuestionStaysInFront(program, folder);
    CheckQuitDuringHeuristicSearch(program, folder);
    CheckCloseOnThreadsQuestion(program, folder);
    {
        TProgramRun run(program, folder, problems);
        if (run.Window()) {
            WaitForPostedMessages(run.Window());
            CheckHeuristicsDialog(run, folder, screenshot + L".heuristics.bmp");
            CheckFindProblems(run, screenshot + L".find.bmp");
            CheckSimilarSearchEmptiesHeuristicsLog(run, folder);
            CheckFenFileCheck(run, folder);
            CheckRegisterSaveDialog(run);
            CheckPositionId(run);
            CheckQuickRegressionTest(run, folder);
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            if (const HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 3000)) {
                std::printf("      question at close: %ls\n", MessageBoxText(question).c_str());
                AnswerDialog(question, IDNO);
            }
            Check(run.WaitForEnd(30000), "the program ends after the regression test");
        }
    }
    const std::wstring regression = folder + L"\\regression.cp";
    Check(WriteFileText(regression, kRegressionFile), "regression problem file written");
    {
        TProgramRun run(program, folder, regression);
        if (run.Window()) {
            WaitForPostedMessages(run.Window());
            CheckRegressionTestChecks(run, folder);
            CheckGameMove(run);
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            if (const HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 3000)) {
                std::printf("      question at close: %ls\n", MessageBoxText(question).c_str());
                AnswerDialog(question, IDNO);
            }
            Check(run.WaitForEnd(30000), "the program ends after the regression checks");
        }
    }
    for (const wchar_t* name : {L"\\regression.cp", L"\\Wendmoor.log", L"\\options.ini", L"\\solving.cp", L"\\myChessProblems.cp", L"\\RegressionTest.log",
                                L"\\RegressionTest.log.BAK"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
