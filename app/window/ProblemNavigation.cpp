/*
 * Switches the main window to another problem of the open file or to a newly created one. A switch
 * first takes the TProblemSwitchGuard, closes the editors, asks about unsaved changes and waits
 * for running move presentations; only then does CurrentProblem change. The problems belong to
 * TheOpenFile, and CurrentProblem merely points into it. MakeCurrent leaves the showing to
 * ShowCurrentProblemAfterSwitch, whereas InsertNewProblem puts the new board on display itself.
 */
#include "app/window/ProblemNavigation.h"

#include <atomic>

#include "platform/LanguageTexts.h"
#include "app/board/BoardMouse.h"
#include "app/files/OpenProblemFile.h"
#include "app/files/ProblemFileLogic.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/shell/ShellState.h"
#include "app/variants/VariantWindow.h"
#include "app/window/MenuState.h"
#include "app/window/ProblemDisplay.h"
#include "app/window/ProblemNumberBox.h"
#include "app/window/UnsavedChanges.h"
#include "app/window/WindowMessages.h"
#include "app/window/WindowUtils.h"
#include "search/driver/SolveProblem.h"
#include "solving/SolvingControl.h"
#include "solving/StatusText.h"
#include "core/GameStartPosition.h"

// Text for the status line of the coming switch: MakeCurrent shows it, and NavigateToProblem
// empties it afterwards so that it does not turn up again at a later switch.
std::wstring NavigationStatusText;

namespace {

// A second switch requested through the messages pumped while one waits is ignored.
std::atomic<bool> ProblemSwitchInProgress{false};

class TProblemSwitchGuard {
public:
    // exchange returns the former value, so only the guard that found the flag clear becomes the
    // owner.
    TProblemSwitchGuard() : m_bOwner(!ProblemSwitchInProgress.exchange(true)) {}
    ~TProblemSwitchGuard()
    {
        // A guard that lost must leave the flag alone, or it would end the outer switch's
        // protection while that one still waits.
        if (m_bOwner) ProblemSwitchInProgress = false;
    }
    TProblemSwitchGuard(const TProblemSwitchGuard&) = delete;
    TProblemSwitchGuard& operator=(const TProblemSwitchGuard&) = delete;
    bool Owner() const { return m_bOwner; }

private:
    bool m_bOwner;
};

void WaitForMovePresentation()
{
    // The pumped messages can run other commands, so state read before this wait may be outdated
    // after it.
    while (MovePresentationsRunning != 0) {
        Sleep(1);
        PumpMainWindowMessages();
    }
}

// The id must be in the file: at() throws for an unknown one.
void MakeCurrent(int32_t id, bool bRecordView)
{
    CurrentProblem = TheOpenFile.Problems.at(id).get();
    BranchClickMemory.Clear();
    if (bRecordView) PushViewedProblem((uint32_t)id);
    SetStatusText(NavigationStatusText);
    TakeProblemSnapshot(false);
    UpdateMenusAndTooltips();
}

// The id must be free, since the assignment replaces an entry that already has it.
void InsertNewProblem(int32_t id, bool bRecordView)
{
    TheOpenFile.Problems[id] = CreateStarterProblem(id);
    CurrentProblem = TheOpenFile.Problems[id].get();
    if (bRecordView) PushViewedProblem((uint32_t)id);
    SetDisplayedChessboard(CurrentProblem->StartBoard, false, false);
    PlayModeAtStart = false;  // a new problem opens in position-setting mode
    // The status line spoke of the problem shown before (its result, say): the new one has nothing to say yet.
    SetStatusText(L"");
    TakeProblemSnapshot(true);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

bool AskCreateNewProblem()
{
    return ShowMessage(MainWindow,
                       SelectLanguageText(L"To jest ostatni problem.\nCzy chcesz utworzy\u0107 nowy?",
                                          L"This is the last problem.\nDo you want to create a new one?",
                                          L"\u0426\u0435 \u043e\u0441\u0442\u0430\u043d\u043d\u044f \u0437\u0430\u0434\u0430\u0447\u0430.\n"
                                          L"\u0421\u0442\u0432\u043e\u0440\u0438\u0442\u0438 \u043d\u043e\u0432\u0443?"),
                       Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowCurrentProblemAfterSwitch()
{
    if (!CurrentProblem) return;
    ShowCurrentProblemBoard();
    ShowMainVariantAutomatically();
    try {
        // Only a start board that is on display is checked, and a game is exempt because it sets
        // no task.
        if (CurrentProblem->Type != PT_GAME && DisplayedChessboard == CurrentProblem->StartBoard)
            CheckStartPositionForTask(*DisplayedChessboard, DisplayedChessboard->RootPliesLeft, true, nullptr);
    } catch (...) {
        // An illegal start position is shown all the same; solving it reports the fault.
    }
    if (!ToggleProgressPanelSize(false)) InvalidateMainWindow();
}

}  // namespace

// With bAbsolute the target is a problem number; otherwise only its sign counts. In a file with
// problems 3, 7 and 12 and 7 current, -1 leads to 3, while 0 or 1 leads to 12.
void NavigateToProblem(int32_t target, bool bAbsolute, bool bRecordView, bool bClearStatus)
{
    (void)bClearStatus;
    TProblemSwitchGuard guard;
    if (!guard.Owner() || !CurrentProblem) return;
    CloseInPlaceEditors();
    DetailsTabSelected = false;
    PlayModeAtStart = true;
    // Nonzero keeps the current problem. The tab and the play mode were already reset above, hence
    // the repaint.
    if (AskToSaveChanges(false) != 0) {
        NavigationStatusText.clear();
        InvalidateMainWindow();
        return;
    }
    WaitForMovePresentation();
    // Checked again because messages were pumped during the wait.
    if (!CurrentProblem) return;
    const int32_t currentId = CurrentProblem->Id;
    if (!bAbsolute) {
        CloseProblemNumberBox();
        if (target < 0) {
            if (const auto previous = FindPreviousProblemId(TheOpenFile.Problems, currentId))
                MakeCurrent(*previous, bRecordView);
        } else if (const auto next = FindNextProblemId(TheOpenFile.Problems, currentId)) {
            MakeCurrent(*next, bRecordView);
        } else {
            // MakeCurrent is not reached here, so the text is set before the question opens.
            SetStatusText(NavigationStatusText);
            if (AskCreateNewProblem()) {
                // The next number may belong to a problem of the file that could not be read.
                InsertNewProblem(IsOpenProblemIdTaken(currentId + 1) ? NextFreeOpenProblemId() : currentId + 1, bRecordView);
                NavigationStatusText.clear();
                // InsertNewProblem has already displayed the board in position-setting mode; the
                // usual showing is skipped.
                return;
            }
        }
    } else if (target != currentId && TheOpenFile.Problems.count(target)) {
        // An unknown number, or the current one, changes nothing and the current problem is just
        // shown again.
        MakeCurrent(target, bRecordView);
    }
    ShowCurrentProblemAfterSwitch();
    NavigationStatusText.clear();
}

namespace {

// A new problem under the next free number, made current; false when the user keeps the current one.
bool InsertProblemUnderNextFreeId()
{
    CloseInPlaceEditors();
    if (AskToSaveChanges(false) != 0) return false;
    const int32_t id = NextFreeOpenProblemId();
    WaitForMovePresentation();
    InsertNewProblem(id, true);
    return true;
}

} // namespace

void NewProblem()
{
    TProblemSwitchGuard guard;
    // The guard is tested first, so a refused request asks the user nothing. Unlike
    // NavigateToProblem, this also works without a current problem.
    if (!guard.Owner() || !InsertProblemUnderNextFreeId()) return;
    if (!ToggleProgressPanelSize(false)) InvalidateMainWindow();
}

void NewGameProblem()
{
    TProblemSwitchGuard guard;
    if (!guard.Owner() || !InsertProblemUnderNextFreeId()) return;
    // A game from the initial position, shown in play mode: the user moves, Solve answers.
    TProblemContext& problem = *CurrentProblem;
    TChessboard& board = *problem.StartBoard;
    problem.Type = PT_GAME;
    problem.Plies = problem.StipulationPlies = GamePlies;
    board.PliesLeft = board.RootPliesLeft = GamePlies;
    SetUpGameStartPosition(board);
    // The squares were filled directly, so what the board derives from them is rebuilt before it
    // is shown.
    board.RecomputeFromSquares(true);
    PlayModeAtStart = true;
    // The snapshot from InsertNewProblem still holds the starter problem; this one takes in the
    // game's type, plies and position.
    TakeProblemSnapshot(true);
    SetDisplayedChessboard(problem.StartBoard, false, false);
    if (!ToggleProgressPanelSize(false)) InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

void GoToFirstProblem()
{
    // The problems are ordered by number, so the first entry has the lowest one, which need not be
    // 1.
    if (!TheOpenFile.Problems.empty()) NavigateToProblem(TheOpenFile.Problems.begin()->first, true, true, true);
}

void GoToLastProblem()
{
    if (!TheOpenFile.Problems.empty()) NavigateToProblem(TheOpenFile.Problems.rbegin()->first, true, true, true);
}
