// End-to-end test of the analyses of a later position in the window, checked against the engine's exact search:
// after a try of White's made by hand, Solve names Black's refutations (each one leaves no mate in the plies
// left) and plays the first; after the key, Solve names Black's best defence (no reply holds out longer) and
// plays it, and Solve again lists White's continuations (each one mates in time) and plays the first; the
// main-variant command plays the whole solution to the mate, each move framed while it is shown. The window with
// the analysis is kept as a picture.
// Black to move: the best-defence command (the solve command is White's).
// Usage: AnalysisGuiDriver <Karvenlode.exe> <analysis screenshot.bmp>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/CommandIds.h"
#include "bench/SolveCommands.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

// White: Ke1, Ra4, Rh1; Black: Kc3. Mate in three with the key Rh1-h3.
const char* const kProblemFile = "UTF-8\n\n\n1 #3\n{\n\tDescription: Two rooks\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n";
const char* const kStart = "8/8/8/8/R7/2k5/8/4K2R";

std::string ProgramLog(const std::wstring& folder) { return ReadFileText(folder + L"\\Wendmoor.log"); }

// The log's lines that hold the text, without their time stamps.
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

// Waits for a log line with the text that is not one of the `seen` first ones; empty after the time-out.
std::string WaitForNewLogLine(const std::wstring& folder, const std::string& text, size_t seen, DWORD timeoutMs)
{
    std::string line;
    WaitUntil([&] {
        const std::vector<std::string> lines = LogLinesWith(folder, text);
        if (lines.size() <= seen) return false;
        line = lines[seen];
        return true;
    }, timeoutMs);
    return line;
}

LRESULT SendNow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result);
    return (LRESULT)result;
}

// The start/stop button shows STOP (its red face) while a solve or the main-variant play goes on.
bool ShowsStop(HWND window)
{
    TClientShot shot;
    return shot.Take(window) && shot.Count(RECT{2, 470, 49, 494}, 0xDC2828) > 300;
}

// The solve or the play has ended and the window has handled what its threads posted at their end.
bool WaitForSolveEnd(HWND window)
{
    return WaitUntil([&] { return !ShowsStop(window); }, 60000) && WaitForPostedMessages(window);
}

std::string ShownPlacement(HWND window)
{
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    SendNow(window, WM_COMMAND, CMD_COPY_FEN, 0);
    return ClipboardText();
}

void DragOnBoard(HWND window, const char* from, const char* to)
{
    const RECT a = SquareRect(from), b = SquareRect(to);
    SendNow(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((a.left + a.right) / 2, (a.top + a.bottom) / 2));
    SendNow(window, WM_LBUTTONUP, 0, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
}

// A placement as 64 squares, a8 first.
using TSquares = std::array<char, 64>;

TSquares ReadPlacement(const std::string& placement)
{
    TSquares squares;
    squares.fill('.');
    int index = 0;
    for (char c : placement) {
        if (c == '/') continue;
        if (c >= '1' && c <= '8') index += c - '0';
        else if (index < 64) squares[index++] = c;
    }
    return squares;
}

std::string WritePlacement(const TSquares& squares)
{
    std::string text;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) text += (char)('0' + empty);
            empty = 0;
            text += c;
        }
        if (empty) text += (char)('0' + empty);
        if (rank < 7) text += '/';
    }
    return text;
}

int SquareIndex(const std::string& square) { return ('8' - square[1]) * 8 + (square[0] - 'a'); }

// The moves of a result text ("Kc3-d3, Kc3:b2 (stopped by user)", "Rh3-h2+"): their from and to squares.
std::vector<std::pair<std::string, std::string>> MovesOfText(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> moves;
    for (size_t i = 0; i + 5 <= text.size(); ++i) {
        const auto isSquare = [&](size_t at) {
            return at + 1 < text.size() && text[at] >= 'a' && text[at] <= 'h' && text[at + 1] >= '1' && text[at + 1] <= '8';
        };
        if (isSquare(i) && (text[i + 2] == '-' || text[i + 2] == ':') && isSquare(i + 3)) {
            moves.emplace_back(text.substr(i, 2), text.substr(i + 3, 2));
            i += 4;
        }
    }
    return moves;
}

std::string AfterMove(const std::string& placement, const std::pair<std::string, std::string>& move)
{
    TSquares squares = ReadPlacement(placement);
    const int from = SquareIndex(move.first), to = SquareIndex(move.second);
    squares[to] = squares[from];
    squares[from] = '.';
    return WritePlacement(squares);
}

// The exact search: White to move in the placement mates in n moves.
bool WhiteMatesIn(const std::string& placement, int n)
{
    TFenProblem problem;
    std::string error;
    if (!problem.SetUp(placement + " w - - 0 1", n, error)) {
        std::printf("      no position %s: %s\n", placement.c_str(), error.c_str());
        return false;
    }
    SetUpTemporaryRegisterForSolve(problem.Problem());
    TSolveRunOptions options;
    options.bSafeMode = true;
    options.bNoHeuristics = true;
    return SolveProblemForBench(problem.Problem(), options).Result == "mate";
}

// White's shortest mate after the Black move, in moves (0: none within n).
int ShortestMateAfter(const std::string& placement, const std::pair<std::string, std::string>& move, int n)
{
    const std::string after = AfterMove(placement, move);
    for (int moves = 1; moves <= n; ++moves)
        if (WhiteMatesIn(after, moves)) return moves;
    return 0;
}

// A try of White's made by hand: the best defence names the refutations, and the exact search finds no mate
// in the plies left after any of them.
void CheckRefutations(HWND window, const std::wstring& folder)
{
    // 1.Ra4-a8? lets the black king out.
    DragOnBoard(window, "a4", "a8");
    const std::string tried = ShownPlacement(window);
    Check(tried == "R7/8/8/8/8/2k5/8/4K2R", "the try is made on the board");
    const size_t seen = LogLinesWith(folder, "Engine has completed: ").size();
    PostMessageW(window, WM_COMMAND, CMD_BEST_DEFENCE, 0);
    const std::string line = WaitForNewLogLine(folder, "Engine has completed: ", seen, 120000);
    std::printf("      log: %s\n", line.c_str());
    Check(line.find(tried) != std::string::npos, "the line names the position analysed");
    const size_t at = line.find("refuted with: ");
    Check(at != std::string::npos, "the best defence refutes the mate");
    if (at == std::string::npos) return;
    const auto moves = MovesOfText(line.substr(at + 14));
    Check(!moves.empty(), "the refutations are named");
    for (const auto& move : moves) {
        const int mate = ShortestMateAfter(tried, move, 2);
        std::printf("      refutation %s-%s: White's shortest mate %d\n", move.first.c_str(), move.second.c_str(), mate);
        Check(mate == 0, "no refutation leaves a mate in the two moves left (exact search)");
    }
    if (!moves.empty()) {
        WaitUntil([&] { return ShownPlacement(window) != tried; }, 10000);
        Check(ShownPlacement(window) == AfterMove(tried, moves[0]), "the first refutation is played on the board");
    }
    for (int i = 0; i < 2; ++i) SendNow(window, WM_COMMAND, CMD_MOVE_BACK, 0);
    Check(ShownPlacement(window) == kStart, "the moves are taken back");
}

void CheckBestDefenceAndContinuations(HWND window, const std::wstring& folder, const std::wstring& screenshot)
{
    DragOnBoard(window, "h1", "h3");
    const std::string keyed = ShownPlacement(window);
    Check(keyed == "8/8/8/8/R7/2k4R/8/4K3", "the key is made on the board");
    size_t seen = LogLinesWith(folder, "Engine has completed: ").size();
    PostMessageW(window, WM_COMMAND, CMD_BEST_DEFENCE, 0);
    std::string line = WaitForNewLogLine(folder, "Engine has completed: ", seen, 120000);
    std::printf("      log: %s\n", line.c_str());
    Check(line.find(keyed) != std::string::npos, "the line names the position analysed");
    const size_t at = line.find("The best looks: ");
    Check(at != std::string::npos, "no defence holds: the best-looking one is named");
    if (at == std::string::npos) return;
    const auto moves = MovesOfText(line.substr(at));
    Check(!moves.empty(), "the best defence is named");
    if (moves.empty()) return;
    // Black's legal replies here: the king's steps to b2 and c2 (b3, c3's neighbours on the third and fourth
    // ranks are guarded by the rooks, d2 by the white king).
    int longest = 0;
    for (const char* to : {"b2", "c2"}) longest = std::max(longest, ShortestMateAfter(keyed, {"c3", to}, 2));
    const int best = ShortestMateAfter(keyed, moves[0], 2);
    std::printf("      best defence %s-%s: mate in %d; the longest defence: mate in %d\n", moves[0].first.c_str(),
                moves[0].second.c_str(), best, longest);
    Check(best != 0 && best == longest, "the best defence is a longest one (exact search)");
    WaitUntil([&] { return ShownPlacement(window) != keyed; }, 10000);
    const std::string defended = ShownPlacement(window);
    Check(defended == AfterMove(keyed, moves[0]), "the best defence is played on the board");
    WaitForWindowIdle(window);
    TClientShot shot;
    Check(shot.Take(window) && shot.SaveBmp(screenshot), "the picture of the analysis is kept");

    // White to move: the continuations.
    seen = LogLinesWith(folder, "Engine has completed: ").size();
    PostMessageW(window, WM_COMMAND, CMD_SOLVE, 0);
    line = WaitForNewLogLine(folder, "Engine has completed: ", seen, 120000);
    std::printf("      log: %s\n", line.c_str());
    Check(line.find(defended) != std::string::npos, "the line names the position analysed");
    const auto continuations = MovesOfText(line.substr(line.find("Engine has completed: ")));
    Check(!continuations.empty(), "the continuations are listed");
    for (const auto& move : continuations) {
        TSquares squares = ReadPlacement(defended);
        const bool bWhite = squares[SquareIndex(move.first)] >= 'A' && squares[SquareIndex(move.first)] <= 'Z';
        Check(bWhite, "a continuation is a White move");
    }
    if (!continuations.empty()) {
        WaitUntil([&] { return ShownPlacement(window) != defended; }, 10000);
        Check(ShownPlacement(window) == AfterMove(defended, continuations[0]), "the quickest continuation is played on the board");
    }
    for (int i = 0; i < 3; ++i) SendNow(window, WM_COMMAND, CMD_MOVE_BACK, 0);
    Check(ShownPlacement(window) == kStart, "the moves are taken back");
}

// A square framed as a shown move's: the red three-pixel border along its edges (564 pixels).
constexpr uint32_t kFrameColour = 0xFF0000;
bool IsFramed(const TClientShot& shot, const char* square) { return shot.Count(SquareRect(square), kFrameColour) >= 500; }

// The main-variant command solves, then analyses each position reached in turn, until the mate. Each move is
// shown framed, its from-field before it and its to-field after it.
void CheckMainVariantPlay(HWND window, const std::wstring& folder)
{
    const size_t seen = LogLinesWith(folder, "Engine has completed: ").size();
    PostMessageW(window, WM_COMMAND, CMD_SOLVE_MAIN_VARIANT, 0);
    bool bFromFramed = false, bToFramed = false;
    WaitUntil([&] {
        TClientShot shot;
        if (!shot.Take(window)) return false;
        bFromFramed = bFromFramed || IsFramed(shot, "h1");
        bToFramed = bFromFramed && IsFramed(shot, "h3");
        return bToFramed;
    }, 120000);
    Check(bFromFramed, "the key's from-field is framed before the key is played");
    Check(bToFramed, "and its to-field after it");
    // The solve, then best defence, continuation, best defence, continuation: five lines, five moves.
    const bool bPlayed = WaitUntil([&] { return LogLinesWith(folder, "Engine has completed: ").size() >= seen + 5; }, 240000);
    Check(bPlayed, "the main variant is played to its end");
    const std::vector<std::string> lines = LogLinesWith(folder, "Engine has completed: ");
    for (size_t i = seen; i < lines.size(); ++i) std::printf("      log: %s\n", lines[i].c_str());
    Check(lines.size() > seen && lines[seen].find("Rh1-h3") != std::string::npos, "the play starts with the key");
    if (lines.size() < seen + 5) return;
    // The last continuation mates ("x" after the move), and the play stops there with the mate on the board.
    const std::string& last = lines[seen + 4];
    const size_t text = last.find("Engine has completed: ");
    const auto mates = MovesOfText(last.substr(text));
    Check(!mates.empty() && (last.find(mates[0].first + "-" + mates[0].second + "x", text) != std::string::npos || last.find(mates[0].first + ":" + mates[0].second + "x", text) != std::string::npos), "the play ends with a mate");
    // The play stops with the mate: its button shows START again, no square stays framed, and once the window has
    // handled what the last solve posted, nothing more is started.
    Check(WaitUntil([&] {
        TClientShot end;
        return !ShowsStop(window) && end.Take(window) && end.Count(RECT{0, 30, 400, 430}, kFrameColour) == 0;
    }, 60000), "no square stays framed");
    Check(WaitForPostedMessages(window) && !ShowsStop(window) &&
              LogLinesWith(folder, "Engine has completed: ").size() == seen + 5,
          "nothing is analysed after the mate");
    std::printf("      end: %s\n", ShownPlacement(window).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: AnalysisGuiDriver <Karvenlode.exe> <analysis screenshot.bmp>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring screenshot = ToWindowsPath(argv[2]);
    const std::wstring folder = MakeProgramFolder(L"kvanalysis");
    WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=1\r\nWarnAboutSecondInstanceOfProgram=0\r\n"
                                             + PointTablebaseAtLoopback(9));
    const std::wstring problems = folder + L"\\analysis.cp";
    Check(WriteFileText(problems, kProblemFile), "problem file written");
    {
        TProgramRun run(program, folder, problems);
        if (run.Window()) {
            WaitForPostedMessages(run.Window());
            Check(ShownPlacement(run.Window()) == kStart, "the problem is shown");
            // A solve of the start position first: it leaves the position set-up mode, so that the board takes
            // moves; it plays its key on the board, which is taken back.
            PostMessageW(run.Window(), WM_COMMAND, CMD_SOLVE, 0);
            Check(!WaitForNewLogLine(folder, "Engine has completed: Rh1-h3", 0, 120000).empty(), "the start position is solved");
            Check(WaitForSolveEnd(run.Window()), "the solve has ended");
            Check(TakeBackPlayedKey(run.Window(), kStart), "the solve plays its key on the board, and it is taken back");
            CheckRefutations(run.Window(), folder);
            CheckBestDefenceAndContinuations(run.Window(), folder, screenshot);
            CheckMainVariantPlay(run.Window(), folder);
            if (const HWND box = FindOwnedDialog(run.ProcessId(), run.Window())) {
                std::printf("      open box: %ls\n", MessageBoxText(box).c_str());
                AnswerDialog(box, IDOK);
            }
            PostMessageW(run.Window(), WM_CLOSE, 0, 0);
            if (const HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 3000)) AnswerDialog(question, IDNO);
            Check(run.WaitForEnd(30000), "the program ends");
        }
    }
    for (const wchar_t* name : {L"\\Wendmoor.log", L"\\options.ini", L"\\analysis.cp", L"\\myChessProblems.cp"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
    std::printf("%d failure(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
