// Stand-ins for the problem display: the first problem of the command line's file is shown with its tablebase
// moves; switching problems, the default problem file, variants and the menus' problem state come later.
#include "app/files/ProblemDisplay.h"

#include "app/shell/GuiThread.h"
#include "app/shell/ShellState.h"
#include "app/shell/UserNotice.h"
#include "app/TextUtils.h"
#include "problems/ProblemFileReader.h"
#include "search/SolveProblem.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseLookup.h"
#include "tablebase/TablebaseSettings.h"

TChessboard* DisplayedChessboard = nullptr;

namespace {

// The open file's problems: filled once by the start-up thread before the first board is shown, then only
// read on the GUI thread.
TProblemMap OpenProblems;
const TProblemContext* TablebaseCacheProblem = nullptr;

constexpr int kMaxTablebaseMen = 7;

}  // namespace

// Shows the board and asks the tablebase about it; does not yet record the problem's displayed board, its pass
// hook, the solving flags or the menus' state.
void SetDisplayedChessboard(TChessboard* board, bool, bool bNoTablebaseLookup)
{
    DisplayedChessboard = board;
    if (!board) return;
    if (board->Problem != TablebaseCacheProblem) {
        TablebaseCacheProblem = board->Problem;
        ClearTablebaseCache();
        const TChessboard* start = board->Problem ? board->Problem->StartBoard : nullptr;
        if (start && TablebaseSettings.LichessLevels >= 0 && CountTablebaseMen(*start) <= kMaxTablebaseMen)
            LoadTablebaseCacheFile(*start, true);
    }
    if (!bNoTablebaseLookup) StartLiChessLookupAsync(*board, OnLiChessAnswerReceived);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

// Reads the file and shows its first problem; a file that cannot be read is reported and nothing is shown.
void LoadStartupProblemFile(const std::wstring& path)
{
    if (path.empty()) return;
    try {
        ReadProblemFile(path, OpenProblems, false);
    } catch (const std::wstring& text) {
        ShowUserNotice(L"Error", text);
        return;
    } catch (const std::string& text) {
        ShowUserNotice(L"Error", AnsiToWide(text));
        return;
    } catch (const std::exception& error) {
        ShowUserNotice(L"Error", AnsiToWide(error.what()));
        return;
    }
    if (OpenProblems.empty()) return;
    TProblemContext& problem = *OpenProblems.begin()->second;
    TChessboard* start = problem.StartBoard;
    if (!start) return;
    try {
        CheckStartPositionForTask(*start, problem.Plies, true, nullptr);
    } catch (const std::exception& error) {
        ShowUserNotice(L"Error", AnsiToWide(error.what()));
        return;
    }
    PostToGuiThread([start] { SetDisplayedChessboard(start, false, false); });
}

void OnLiChessAnswerReceived(const std::string& key, int)
{
    PostToGuiThread([key] {
        if (DisplayedChessboard && MainWindow && MakeTablebaseKey(*DisplayedChessboard) == key)
            InvalidateRect(MainWindow, nullptr, FALSE);
    });
}
