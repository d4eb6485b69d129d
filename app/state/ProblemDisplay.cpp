#include "app/state/ProblemDisplay.h"

#include "app/state/OpenProblemFile.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/ControlState.h"
#include "app/state/MenuState.h"
#include "app/state/SavedSnapshot.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/ProgressDisplay.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseLookup.h"
#include "tablebase/TablebaseSettings.h"

TProblemContext* CurrentProblem = nullptr;
TChessboard* DisplayedChessboard = nullptr;

void InvalidateMainWindow()
{
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

namespace {

constexpr int kMaxTablebaseMen = 7;
const TProblemContext* TablebaseCacheProblem = nullptr;

// On a change of problem the tablebase cache is refilled from the problem's cache file; it is emptied first
// only while no solve runs (a solve of another problem still reads its answers), and neither happens while
// the new current problem is itself being solved. Unless told not to, the shown position is asked in the
// background and the window repaints when the answer comes. A variant being shown passes through positions
// nobody looks at, and the problem-number box passes through problems: neither reloads nor asks.
void RefreshTablebaseForDisplayedBoard(const TChessboard* board, bool bNoTablebaseLookup)
{
    if (!board) return;
    const bool bPassingThrough = VariantsBeingShown != 0 || IsProblemNumberBoxOpen();
    if (board->Problem != TablebaseCacheProblem && !bPassingThrough) {
        TablebaseCacheProblem = board->Problem;
        if (!IsCurrentProblemBeingSolved()) {
            if (!IsAnyProblemBeingSolved()) ClearTablebaseCache();
            const TChessboard* start = board->Problem ? board->Problem->StartBoard : nullptr;
            if (start && EngineSettings.LichessLevels >= 0 && CountTablebaseMen(*start) <= kMaxTablebaseMen)
                LoadTablebaseCacheFile(TTablebaseMessageOwner::MainWindow, *start, true);
        }
    }
    if (!bNoTablebaseLookup) StartTablebaseLookupOfBoard(*board);
}

}  // namespace

void StartTablebaseLookupOfBoard(const TChessboard& board)
{
    if (VariantsBeingShown != 0 || IsProblemNumberBoxOpen()) return;
    StartLiChessLookupAsync(board, OnLiChessAnswerReceived, TSlotWait::Whole);
}

void OnLiChessAnswerReceived(const std::string& key, int code)
{
    // An answer, new or already known, repaints the board it names; a failed or refused look-up does not. The
    // move number of the key is not compared.
    if (code == kLookupNothingNew) return;
    PostToGuiThread([key] {
        if (DisplayedChessboard && TablebaseKeyNamesBoard(key, *DisplayedChessboard)) InvalidateMainWindow();
    });
}

void SetDisplayedChessboard(TChessboard* board, bool bSolveStarted, bool bNoTablebaseLookup)
{
    // A solve, analysis or presentation thread hands the change to the GUI thread: the menus, tool-tips and
    // the window it refreshes may be touched from the GUI thread only.
    if (!IsGuiThread()) {
        PostToGuiThread([board, bSolveStarted, bNoTablebaseLookup] {
            SetDisplayedChessboard(board, bSolveStarted, bNoTablebaseLookup);
        });
        return;
    }
    DisplayedChessboard = board;
    if (CurrentProblem) {
        CurrentProblem->DisplayedBoard = board;
        // Written once per problem, before any solve of it reads it.
        if (CurrentProblem->PassHook != &AttachProgressDisplayToProblem) CurrentProblem->PassHook = &AttachProgressDisplayToProblem;
    }
    // No copy of "the current problem is being solved" is kept here: the painting asks the solving registry
    // itself. A copy taken now would stay set after a solve that ends without showing another position, and
    // the moves list and the position details would go on looking like those of a running solve.
    RefreshTablebaseForDisplayedBoard(board, bNoTablebaseLookup);
    // A solve that takes over the board needs no flag cleared here: its problem is in the registry of running
    // solves before its thread starts, so the window counts it busy from then on, and the painting never waits
    // for the thread to take the board (a window that waits on another thread freezes while that thread starts).
    (void)bSolveStarted;
    UpdateMenusAndTooltips();
    // The window shows the board it now points to: the board, the moves list and the position details change
    // with it, and several callers (the calls posted from solve and presentation threads among them) repaint
    // nothing of their own, so without this the window would go on showing the position before.
    InvalidateMainWindow();
}

void AttachProgressDisplayToProblem(TProblemContext& problem)
{
    // Any thread: the window's progress panel follows the passes of the problem it shows. The shown board is
    // left as it is: the analyses of a later position run their passes on the same problem, and showing the
    // start board at each pass would take the position the user asked about off the board while it is being
    // analysed (its moves list and details then those of another position). A solve's start board is never
    // rebuilt, so a solve started from it still shows it.
    if (CurrentProblem != &problem) return;
    SetProgressCallback(&WindowProgressCallback);
}

bool HasDisplayedBoard() { return DisplayedChessboard != nullptr; }
int GetDisplayedRootPlies() { return DisplayedChessboard ? DisplayedChessboard->RootPliesLeft : 0; }
int32_t GetCurrentProblemId() { return CurrentProblem ? CurrentProblem->Id : -1; }

namespace {

// The solving control asks which problem is current (its registry knows only ids).
const bool CurrentProblemQueryInstalled = (SetCurrentProblemIdQuery([](int& problemId) {
                                               if (!CurrentProblem) return false;
                                               problemId = CurrentProblem->Id;
                                               return true;
                                           }),
                                           true);

}  // namespace

bool IsNotInPositionSettingMode()
{
    return PlayModeAtStart || !CurrentProblem || DisplayedChessboard != CurrentProblem->StartBoard;
}

bool IsInPositionSettingMode() { return !IsNotInPositionSettingMode(); }

void ShowCurrentProblemBoard()
{
    if (!CurrentProblem) {
        SetDisplayedChessboard(nullptr, false, false);
        return;
    }
    TChessboard* board = CurrentProblem->DisplayedBoard ? CurrentProblem->DisplayedBoard : CurrentProblem->StartBoard;
    SetDisplayedChessboard(board, false, false);
}

void EnsureStarterProblem()
{
    if (!TheOpenFile.Problems.empty()) return;
    TheOpenFile.Problems[1] = CreateStarterProblem(1);
    SetOpenFileName(L"");
    CurrentProblem = TheOpenFile.Problems[1].get();
    // Another problem became current: the edit records describe a problem of the file that is gone, and one of
    // them taken back would be applied to the starter problem.
    EmptyEditHistory();
    SetDisplayedChessboard(CurrentProblem->StartBoard, false, false);
    TakeProblemSnapshot(false);
    PlayModeAtStart = false;
    InvalidateMainWindow();
}

void ClearPerFileState()
{
    ClearViewedProblems();
    RedoMoveLists.clear();
}

void SetMainWindowTitle(bool bWithFileName)
{
    if (!MainWindow) return;
    SetWindowTextW(MainWindow, MakeMainWindowTitle(bWithFileName ? TheOpenFile.FileName : std::wstring()).c_str());
}
