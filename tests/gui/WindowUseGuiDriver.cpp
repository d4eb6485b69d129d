// The window as a user works with it, in one run of the program on a file of three problems:
// - the main-variant play to the mate, then Move back: one ply back (not to the start), and Redo replays it;
// - the status line after Ctrl+Z in the position-setting mode names the material of the position now set;
// - a new problem, touched or not, asks when it is left; No drops it and the command is not carried out; No for
//   a changed problem of the file discards the change and the command goes on (Ctrl+O opens its file);
// - a file opened right after a solve ended (its key still presented) asks nothing about threads of mate search;
// - the close with changes and a solve running: Yes to saving saves, then No to quitting keeps the program;
// - the close that follows (after a file was opened again over solves that had ended, with a #8 running) ends
//   within seconds with "Program close" in the log.
// Usage: WindowUseGuiDriver <Karvenlode.exe>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

const char* const kProblemFile =
    "UTF-8\n\n\n"
    "1 #3\n{\n\tDescription: Two rooks\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n\n"
    "2 #2\n{\n\tDescription: Four and four\n\tFEN: 4k3/pp5p/8/8/8/8/P7/R3K2R\n}\n\n"
    "3 #8\n{\n\tDescription: Far too long\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n";
const char* const kTwoRooks = "8/8/8/8/R7/2k5/8/4K2R";
const char* const kFourAndFour = "4k3/pp5p/8/8/8/8/P7/R3K2R";
const char* const kStarter = "4k3/8/8/8/8/8/8/4K3";
// The window answers a command within this when it asks nothing; far more than a command takes.
constexpr UINT kCommandMs = 5000;

std::string ProgramLog(const std::wstring& folder) { return ReadFileText(folder + L"\\Wendmoor.log"); }

std::vector<std::string> LogLinesWith(const std::wstring& folder, const std::string& text)
{
    std::vector<std::string> lines;
    const std::string log = ProgramLog(folder);
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find(text) != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class TUser {
public:
    explicit TUser(TProgramRun& run) : m_Run(run) {}

    HWND Window() const { return m_Run.Window(); }
    // A message handled to its end: false when the window did not return within kCommandMs (a question it
    // opened is waiting for its answer).
    bool Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(Window(), message, wParam, lParam, SMTO_NORMAL, kCommandMs, &result) != 0;
    }
    bool Command(WORD id) { return Send(WM_COMMAND, id, 0); }
    void Post(WORD id) { PostMessageW(Window(), WM_COMMAND, id, 0); }

    static LPARAM Centre(const char* square)
    {
        const RECT r = SquareRect(square);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Drag(const char* from, const char* to)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Centre(from));
        Send(WM_LBUTTONUP, 0, Centre(to));
    }
    void RightClick(const char* square) { Send(WM_RBUTTONDOWN, MK_RBUTTON, Centre(square)); }

    std::string Placement()
    {
        if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
        Command(CMD_COPY_FEN);
        return ClipboardText();
    }
    bool WaitForPlacement(const std::string& placement, DWORD timeoutMs = 10000)
    {
        return WaitUntil([&] { return Placement() == placement; }, timeoutMs);
    }

    // The status line under the board.
    uint64_t StatusHash()
    {
        TClientShot shot;
        shot.Take(Window());
        return shot.Hash(kStatusLine);
    }
    bool IsStatusBlank()
    {
        TClientShot shot;
        if (!shot.Take(Window())) return false;
        return shot.Count(kStatusLine, shot.At(kStatusLine.left, kStatusLine.top)) ==
               (long)(kStatusLine.right - kStatusLine.left) * (kStatusLine.bottom - kStatusLine.top);
    }

    DWORD ProcessId() const { return m_Run.ProcessId(); }
    HWND Dialog() { return FindOwnedDialog(m_Run.ProcessId(), Window()); }
    // The next question of the program, its text, answered with the button; empty when none came.
    std::wstring Answer(int button, DWORD timeoutMs = 15000)
    {
        const HWND box = WaitForOwnedDialog(m_Run.ProcessId(), Window(), timeoutMs);
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        std::printf("      question: %ls\n", text.c_str());
        AnswerDialog(box, button);
        return text;
    }
    // Waits until done() holds; the engine's question for more threads is accepted meanwhile.
    template <class TDone>
    bool WaitAcceptingThreads(TDone done, DWORD timeoutMs)
    {
        return WaitUntil([&] {
            if (const HWND box = Dialog()) {
                const std::wstring text = MessageBoxText(box);
                if (text.find(L"Engine wants to force") != std::wstring::npos) AnswerDialog(box, IDYES);
            }
            return done();
        }, timeoutMs);
    }

private:
    static constexpr RECT kStatusLine{57, 471, 550, 500};
    TProgramRun& m_Run;
};

bool IsSquare(const std::string& text, size_t at)
{
    return at + 1 < text.size() && text[at] >= 'a' && text[at] <= 'h' && text[at + 1] >= '1' && text[at + 1] <= '8';
}

// The squares of the first move written in the text ("Ra4-a2x", "Rh3:c3").
std::pair<std::string, std::string> FirstMoveOf(const std::string& text)
{
    for (size_t at = 0; at + 4 < text.size(); ++at)
        if (IsSquare(text, at) && (text[at + 2] == '-' || text[at + 2] == ':') && IsSquare(text, at + 3))
            return {text.substr(at, 2), text.substr(at + 3, 2)};
    return {};
}

// The figure letter on a square of a FEN placement ('.' for an empty one, '?' for a bad placement).
char FigureAt(const std::string& placement, const std::string& square)
{
    if (square.size() != 2) return '?';
    const int file = square[0] - 'a', rank = square[1] - '1';
    int row = 7, column = 0;
    for (const char c : placement) {
        if (c == '/') {
            --row, column = 0;
        } else if (c >= '1' && c <= '8') {
            if (row == rank && file >= column && file < column + (c - '0')) return '.';
            column += c - '0';
        } else {
            if (row == rank && column == file) return c;
            ++column;
        }
    }
    return '?';
}

// The main-variant play to the mate, then Move back: the position before the mate, not the start position; a
// second Move back goes one ply further; Redo replays both plies.
void CheckMoveBackAfterAnalysedLine(TUser& u, const std::wstring& folder)
{
    std::printf("[move back after an analysed line]\n");
    const size_t seen = LogLinesWith(folder, "Engine has completed: ").size();
    u.Post(CMD_SOLVE_MAIN_VARIANT);
    // The solve, then best defence, continuation, best defence, continuation: five lines, five moves.
    const bool bPlayed = u.WaitAcceptingThreads([&] { return LogLinesWith(folder, "Engine has completed: ").size() >= seen + 5; }, 240000);
    Check(bPlayed, "the main variant is played to the mate");
    if (!bPlayed) return;
    const std::string last = LogLinesWith(folder, "Engine has completed: ")[seen + 4];
    std::printf("      log: %s\n", last.c_str());
    const auto mate = FirstMoveOf(last.substr(last.find("Engine has completed: ")));
    std::string end;
    Check(WaitUntil([&] {
        end = u.Placement();
        return FigureAt(end, mate.first) == '.' && FigureAt(end, mate.second) >= 'A' && FigureAt(end, mate.second) <= 'Z';
    }, 30000), "the mate stands on the board");
    std::printf("      end: %s\n", end.c_str());
    // The play's last thread may still be ending: Move back acts once it has.
    std::string back;
    Check(WaitUntil([&] {
        u.Command(CMD_MOVE_BACK);
        back = u.Placement();
        return back != end;
    }, 30000), "Move back acts after the play");
    std::printf("      back: %s\n", back.c_str());
    Check(back != kTwoRooks, "Move back after the analysed line does not jump to the start position");
    Check(FigureAt(back, mate.first) == FigureAt(end, mate.second) && FigureAt(back, mate.second) == '.',
          "Move back takes back the mating move alone");
    u.Command(CMD_MOVE_BACK);
    const std::string further = u.Placement();
    Check(further != back && further != kTwoRooks, "a second Move back takes back one more ply");
    u.Command(CMD_REDO_MOVE);
    Check(u.Placement() == back, "Redo replays the ply taken back last");
    u.Command(CMD_REDO_MOVE);
    Check(u.Placement() == end, "and the mate after it");
}

// In the position-setting mode each edit shows the material of the position; an undo shows that of the
// position it brings back.
void CheckStatusAfterUndo(TUser& u)
{
    std::printf("[status line after undo]\n");
    Check(u.Command(CMD_NEXT_PROBLEM) && u.WaitForPlacement(kFourAndFour), "problem 2 (four and four) is shown");
    u.Command(CMD_TOGGLE_POSITION_SETTING);
    u.RightClick("a7");
    Check(u.WaitForPlacement("4k3/1p5p/8/8/8/8/P7/R3K2R"), "a right click removes the pawn on a7");
    // The line is never blank here (it showed the 4+4 of the mode's start): the picture is taken once the
    // window has handled and painted the edit, whose text has replaced the earlier one by then.
    Check(WaitForPostedMessages(u.Window()) && !u.IsStatusBlank(), "the status line shows the material (4+3)");
    const uint64_t fourThree = u.StatusHash();
    u.RightClick("b7");
    Check(u.WaitForPlacement("4k3/7p/8/8/8/8/P7/R3K2R"), "a right click removes the pawn on b7");
    Check(WaitForPostedMessages(u.Window()) && WaitUntil([&] { return u.StatusHash() != fourThree; }, 30000),
          "the status line shows the new material (4+2)");
    u.Command(CMD_UNDO_EDIT);
    Check(u.WaitForPlacement("4k3/1p5p/8/8/8/8/P7/R3K2R"), "Ctrl+Z brings the pawn on b7 back");
    Check(WaitForPostedMessages(u.Window()) && WaitUntil([&] { return u.StatusHash() == fourThree; }, 30000),
          "the status line names the material after the undo (4+3)");
    u.Command(CMD_UNDO_EDIT);
    Check(u.WaitForPlacement(kFourAndFour), "a second Ctrl+Z brings the pawn on a7 back");
}

// A new problem counts as changed until it is saved: leaving it asks, and No drops it and does not carry out
// the command (the last problem of the file is shown). No for a problem of the file discards its changes and
// the command goes on.
void CheckNewProblemAndNo(TUser& u, const std::wstring& copy)
{
    std::printf("[new problems and the answer No]\n");
    const char* const eight = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const auto noQuestionFollows = [&] { return u.Send(WM_NULL, 0, 0) && u.Send(WM_NULL, 0, 0) && u.Dialog() == nullptr; };
    Check(u.Command(CMD_NEW_PROBLEM) && u.Dialog() == nullptr, "Ctrl+N on an unchanged problem asks nothing");
    Check(u.WaitForPlacement(kStarter), "the new problem shows the two kings");
    u.Post(CMD_NEW_PROBLEM);
    Check(u.Answer(IDNO).find(L"There are changes in the current problem.") == 0,
          "a new problem nobody touched still asks when it is left");
    Check(u.WaitForPlacement(eight) && noQuestionFollows(), "No drops it, and Ctrl+N is not carried out: the last problem is shown");

    Check(u.Command(CMD_NEW_PROBLEM) && u.Dialog() == nullptr && u.WaitForPlacement(kStarter), "Ctrl+N makes a new problem again");
    u.Drag("e1", "d1");
    Check(u.WaitForPlacement("4k3/8/8/8/8/8/8/3K4"), "the new problem is changed (king to d1)");
    u.Post(CMD_OPEN_FILE);
    Check(u.Answer(IDNO).find(L"There are changes in the current problem.") == 0, "Ctrl+O asks about the changed new problem");
    Check(u.WaitForPlacement(eight) && noQuestionFollows(), "No drops it, and Ctrl+O shows no file dialog");

    // Problem 1 is shown where its line was left (the mate); the position-setting mode shows its start.
    Check(u.Command(CMD_FIRST_PROBLEM) && WaitForWindowIdle(u.Window()) && u.Dialog() == nullptr,
          "problem 1 is shown without a question");
    u.Command(CMD_TOGGLE_POSITION_SETTING);
    u.RightClick("a4");
    Check(u.WaitForPlacement("8/8/8/8/8/2k5/8/4K2R"), "problem 1 is changed (rook a4 removed)");
    u.Post(CMD_OPEN_FILE);
    Check(u.Answer(IDNO).find(L"There are changes in the current problem.") == 0, "Ctrl+O asks about the changes");
    HWND open = nullptr;
    Check(WaitUntil([&] { return (open = u.Dialog()) != nullptr; }, 15000) && ChooseFileInDialog(open, copy),
          "No goes on without saving: Ctrl+O shows its file dialog");
    // No reverts problem 1 at once, so its placement comes before the file is read, and the opening answers
    // messages while it runs (a command sent then went to the old file's problems): the copy's name in the title
    // tells that the opening has ended.
    const auto titleNamesTheCopy = [&] {
        wchar_t title[512] = {};
        GetWindowTextW(u.Window(), title, 512);
        return std::wstring(title).find(L"window_use_again.cp") != std::wstring::npos;
    };
    Check(WaitUntil(titleNamesTheCopy, 30000) && WaitForWindowIdle(u.Window()) && u.WaitForPlacement(kTwoRooks),
          "the file is opened at its first problem, unchanged");
}

// A file opened right after a solve has ended, while its key is still being presented on the board: no problem
// is being solved, so nothing is asked about threads of mate search; the file dialog comes first, and the
// opening waits for the presentation by itself.
void CheckOpenAfterASolveAsksNothing(TUser& u, const std::wstring& folder, const std::wstring& copy)
{
    std::printf("[open right after a solve]\n");
    Check(u.WaitForPlacement(kTwoRooks) && WaitForWindowIdle(u.Window()) && u.Dialog() == nullptr, "problem 1 (two rooks) is shown");
    const size_t seen = LogLinesWith(folder, "Engine has completed: ").size();
    u.Post(CMD_SOLVE);
    Check(u.WaitAcceptingThreads([&] { return LogLinesWith(folder, "Engine has completed: ").size() > seen; }, 120000),
          "the mate in three is solved");
    u.Post(CMD_OPEN_FILE);
    const HWND first = WaitForOwnedDialog(u.ProcessId(), u.Window(), 15000);
    const std::wstring text = first ? MessageBoxText(first) : L"";
    const bool bThreadsQuestion = text.find(L"All pending threads of mate search") != std::wstring::npos;
    if (bThreadsQuestion) std::printf("      question: %ls\n", text.c_str());
    Check(first && !bThreadsQuestion, "Ctrl+O after the solve asks nothing about threads of mate search");
    HWND open = first;
    if (bThreadsQuestion) {
        AnswerDialog(first, IDYES);
        open = WaitForOwnedDialog(u.ProcessId(), u.Window(), 15000);
    }
    Check(open && ChooseFileInDialog(open, copy), "its file dialog opens the file");
    Check(WaitForWindowIdle(u.Window()) && u.WaitForPlacement(kTwoRooks, 30000) && u.Dialog() == nullptr,
          "the file is opened again at its first problem");
}

// The close with changes and a solve running: Yes to the changes saves at once; No to quitting then keeps the
// program, with the file saved.
void CheckYesToSavingThenNoToQuitting(TUser& u, const std::wstring& problems)
{
    std::printf("[close: Yes to saving, No to quitting]\n");
    Check(u.Command(CMD_LAST_PROBLEM) && u.WaitForPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"), "problem 3 (#8) is shown");
    // Each step waits for the one before it to be handled: on a busy machine the click came before the mode.
    WaitForWindowIdle(u.Window());
    u.Command(CMD_TOGGLE_POSITION_SETTING);
    WaitForWindowIdle(u.Window());
    u.RightClick("h2");
    const char* const changed = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR";
    Check(u.WaitForPlacement(changed), "the #8 is changed (pawn h2 removed)");
    const std::string before = ReadFileText(problems);
    WaitUntil([&] { return !u.IsStatusBlank(); }, 5000);
    const uint64_t material = u.StatusHash();
    u.Post(CMD_SOLVE);
    Check(u.WaitAcceptingThreads([&] { return u.Dialog() == nullptr && u.StatusHash() != material && !u.IsStatusBlank(); }, 30000),
          "the #8 solve runs");
    PostMessageW(u.Window(), WM_CLOSE, 0, 0);
    Check(u.Answer(IDYES).find(L"There are changes in the current problem.") == 0, "the close asks about the changes first");
    Check(u.Answer(IDNO).find(L"Search for solution is pending for 1 problem(s).") == 0, "then about the running solve");
    Check(WaitUntil([&] {
        const std::string now = ReadFileText(problems);
        return now != before && now.find("PPPPPPP1") != std::string::npos;
    }, 10000), "Yes to saving saved the file, whatever the next answer");
    Check(IsWindow(u.Window()) && u.Send(WM_NULL, 0, 0), "No to quitting keeps the program");
}

// The close with nothing running and nothing changed: from WM_CLOSE to the end of the process takes well under
// a second and a half (about 40 ms here). A close that waits on a timer for another thread, or hides its windows
// one by one with a wait each, shows here.
void CheckPlainCloseIsQuick(const std::wstring& program, const std::wstring& folder, const std::wstring& problems)
{
    std::printf("[close with nothing running]\n");
    TProgramRun run(program, folder, problems);
    if (!run.Window()) return;
    TUser u(run);
    Check(u.WaitForPlacement(kTwoRooks, 30000), "problem 1 is shown again");
    Check(WaitForWindowIdle(run.Window()), "the window is idle before the close");
    const DWORD start = GetTickCount();
    PostMessageW(run.Window(), WM_CLOSE, 0, 0);
    const bool bEnded = run.WaitForEnd(15000);
    const DWORD elapsed = GetTickCount() - start;
    std::printf("      ended: %s, %lu ms after WM_CLOSE\n", bEnded ? "yes" : "no", elapsed);
    Check(bEnded && elapsed < 1500, "a close with nothing running ends the program within 1500 ms");
}

int OuterWidth(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.right - rect.left;
}

int OuterHeight(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// The small window of the start-up moved by the user while the problems load: the window takes its working
// size and the tall window of the big progress panel once the move ends, as after a start without a move. The
// move is the window's move loop as the system marks it (WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE); the file is long,
// so that the loop begins while the problems are still being read.
void CheckMoveDuringStartUp(const std::wstring& program, const std::wstring& folder)
{
    std::printf("[the window moved while the problems load]\n");
    const std::wstring path = folder + L"\\many.cp";
    std::string text = "UTF-8\n\n";
    for (int i = 1; i <= 4000; ++i) text += std::to_string(i) + " #2\n{\n\tFEN: 7k/8/6K1/8/8/8/8/R7\n}\n\n";
    Check(WriteFileText(path, text), "a long problem file written");
    int height = 0;
    {
        TProgramRun run(program, folder, path);
        if (!run.Window()) return;
        WaitForPostedMessages(run.Window());
        height = OuterHeight(run.Window());
        PostMessageW(run.Window(), WM_CLOSE, 0, 0);
        Check(run.WaitForEnd(15000), "the program ends after the start without a move");
    }
    {
        TProgramRun run(program, folder, path, false);
        const HWND window = run.Window();
        if (!window) return;
        PostMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
        Check(WaitUntil([&] { return GetMenu(window) != nullptr; }, 30000), "the menus come while the window is moved");
        PumpFor(500);
        const bool bDuringLoad = OuterWidth(window) < 640;
        std::printf("      the move %s while the problems loaded; height %d without a move\n", bDuringLoad ? "began" : "came too late", height);
        if (bDuringLoad) Check(OuterHeight(window) < 557, "the window keeps its small size while it is moved");
        PostMessageW(window, WM_EXITSIZEMOVE, 0, 0);
        WaitForPostedMessages(window);
        PumpFor(500);
        WaitForPostedMessages(window);
        std::printf("      height %d after the move\n", OuterHeight(window));
        Check(OuterWidth(window) >= 640 && OuterHeight(window) == height,
              "after the move the window has the size of a start without a move, the big panel's");
        PostMessageW(window, WM_CLOSE, 0, 0);
        Check(run.WaitForEnd(15000), "the program ends after the moved start");
    }
    DeleteFileW(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: WindowUseGuiDriver <Karvenlode.exe>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring folder = MakeProgramFolder(L"kvwindowuse");
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(9));
    const std::wstring problems = folder + L"\\window_use.cp";
    const std::wstring copy = folder + L"\\window_use_again.cp";
    Check(WriteFileText(problems, kProblemFile) && WriteFileText(copy, kProblemFile), "problem file written");
    {
        TProgramRun run(program, folder, problems);
        if (run.Window()) {
            TUser u(run);
            Check(u.WaitForPlacement(kTwoRooks, 30000), "problem 1 is shown");
            CheckMoveBackAfterAnalysedLine(u, folder);
            CheckStatusAfterUndo(u);
            CheckNewProblemAndNo(u, copy);
            CheckOpenAfterASolveAsksNothing(u, folder, copy);
            CheckYesToSavingThenNoToQuitting(u, copy);
            // The close for good: the solves that ended before the file was opened again left their problems
            // behind, and the #8 still runs.
            std::printf("[close with a solve running]\n");
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            const std::wstring question = u.Answer(IDYES);
            Check(question.find(L"Search for solution is pending for 1 problem(s).") == 0, "the close asks about the running solve");
            const DWORD answered = GetTickCount();
            const bool bEnded = run.WaitForEnd(15000);
            std::printf("      ended: %s, %lu ms after the answer\n", bEnded ? "yes" : "no", GetTickCount() - answered);
            Check(bEnded, "the program ends within seconds of the close");
            const std::string log = ProgramLog(folder);
            Check(log.rfind("Program close (") != std::string::npos, "the log ends the run with \"Program close\"");
        }
    }
    CheckPlainCloseIsQuick(program, folder, problems);
    CheckMoveDuringStartUp(program, folder);
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini", L"\\window_use.cp", L"\\window_use.cp.BAK", L"\\window_use_again.cp",
                               L"\\window_use_again.cp.BAK", L"\\myChessProblems.cp"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
