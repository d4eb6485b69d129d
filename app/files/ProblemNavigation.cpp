#include "app/files/ProblemNavigation.h"

#include <atomic>
#include <memory>

#include "platform/LanguageTexts.h"
#include "app/state/ControlState.h"
#include "app/state/OpenProblemFile.h"
#include "problems/ProblemMap.h"
#include "app/program/ProblemFileLogic.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/paint/PanelPaint.h"
#include "app/state/ShellState.h"
#include "app/variants/CommentEdits.h"
#include "app/variants/VariantWindow.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNumberBox.h"
#include "app/files/UnsavedChanges.h"
#include "app/state/WindowMessages.h"
#include "app/state/WindowUtils.h"
#include "app/model/EditHistory.h"
#include "platform/EngineSettings.h"
#include "app/variants/TagCombo.h"
#include "globalregister/GlobalRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/driver/SolveProblem.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "core/GameStartPosition.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseLookup.h"

std::wstring NavigationStatusText;

namespace {

// A second switch requested through the messages pumped while one waits is ignored.
std::atomic<bool> ProblemSwitchInProgress{false};

class TProblemSwitchGuard {
public:
    TProblemSwitchGuard() : m_bOwner(!ProblemSwitchInProgress.exchange(true)) {}
    ~TProblemSwitchGuard()
    {
        if (m_bOwner) ProblemSwitchInProgress = false;
    }
    TProblemSwitchGuard(const TProblemSwitchGuard&) = delete;
    TProblemSwitchGuard& operator=(const TProblemSwitchGuard&) = delete;
    bool Owner() const { return m_bOwner; }

private:
    bool m_bOwner;
};

// The move being shown on the board is shown to its end before another problem is shown. With no move being
// shown nothing is pumped: a command that waits in the queue (the user's next click or key) would otherwise be
// carried out halfway through the switch, on the problem being left.
void WaitForMovePresentation()
{
    if (!MovePresentationActive) return;
    PumpMainWindowMessagesUntil([] { return !MovePresentationActive; });
}

// Another problem of the file (or the same one, when the previous problem of a single-problem file is asked
// for) becomes current with its stored form as the snapshot, and with no first move made yet.
void MakeCurrent(int32_t id, bool bRecordView)
{
    CurrentProblem = TheOpenFile.Problems.at(id).get();
    CurrentProblem->FirstMoveBoard = nullptr;
    if (bRecordView) PushViewedProblem((uint32_t)id);
    // The edit records hold the problem left behind: undone here they would overwrite this one with it.
    EmptyEditHistory();
    SetStatusText(NavigationStatusText);
    TakeProblemSnapshot(false);
    UpdateMenusAndTooltips();
}

// A problem made whole by the caller enters the open file and becomes current, shown at its start board: under
// the open file's lock, which the painting holds while it walks the problems. It opens in position-setting
// mode and counts as new until it is saved.
void EnterNewProblem(std::unique_ptr<TProblemContext> problem, bool bRecordView)
{
    const int32_t id = problem->Id;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> lock(GetProblemMapLock());
        TheOpenFile.Problems[id] = std::move(problem);
        CurrentProblem = TheOpenFile.Problems[id].get();
        if (bRecordView) PushViewedProblem((uint32_t)id);
        SetDisplayedChessboard(CurrentProblem->StartBoard, false, false);
    }
    PlayModeAtStart = false;
    TakeProblemSnapshot(true);
    InvalidateMainWindow();
    // The edit records hold the problem left behind: undone here they would overwrite this one with it.
    EmptyEditHistory();
    UpdateMenusAndTooltips();
}

void InsertNewProblem(int32_t id, bool bRecordView) { EnterNewProblem(CreateStarterProblem(id), bRecordView); }

// What to do with the solve of the problem being left: Yes stops it, No lets it go on, Cancel stays.
int AskStopPendingSolve()
{
    return ShowMessage(MainWindow,
                       SelectLanguageText(L"Trwa szukanie mata. Czy chcesz zatrzyma\u0107 to zadanie?",
                                          L"Search for mate pending. Do you want to stop this task?",
                                          L"\u0422\u0440\u0438\u0432\u0430\u0454 \u043f\u043e\u0448\u0443\u043a "
                                          L"\u043c\u0430\u0442\u0443. \u0417\u0443\u043f\u0438\u043d\u0438\u0442\u0438 "
                                          L"\u0446\u0435 \u0437\u0430\u0432\u0434\u0430\u043d\u043d\u044f?"),
                       SelectLanguageText(L"Nawigacja mi\u0119dzy problemami", L"Navigation between problems",
                                          L"\u041d\u0430\u0432\u0456\u0433\u0430\u0446\u0456\u044f \u043c\u0456\u0436 "
                                          L"\u0437\u0430\u0434\u0430\u0447\u0430\u043c\u0438"),
                       MB_YESNOCANCEL | MB_ICONQUESTION);
}

// The temporary data of a problem whose solve was stopped: its register with every sub-register and its
// positions kept per set of special heuristics; the precalculated buffers too when nothing else is solved.
void ReleaseTemporaryDataOfProblem(TProblemContext& problem)
{
    SetStatusText(SelectLanguageText(L"Usuwanie danych tymczasowych z pami\u0119ci...", L"Removing temporary data from memory...",
                                     L"\u0412\u0438\u0434\u0430\u043b\u0435\u043d\u043d\u044f \u0442\u0438\u043c\u0447\u0430\u0441\u043e\u0432\u0438\u0445 "
                                     L"\u0434\u0430\u043d\u0438\u0445 \u0437 \u043f\u0430\u043c'\u044f\u0442\u0456..."));
    // Painted at once, before the register is emptied: the release can take a while, and the panel says why.
    PaintProgressPanelNow(DisplayedChessboard);
    if (problem.TemporaryRegister) problem.TemporaryRegister->Clear(0, false);
    ClearHeuristicPositions(problem);
    // Only while no solve may hold a buffer; the painter reads the register with try-locks, so no status
    // lock is taken around the release (a loading thread waiting for it would wait for us).
    if (!IsAnyProblemBeingSolved() && GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, false);
}

// Before the current problem is left while it is being solved. False: the user stays (Cancel). bOkCancel
// tells the save prompt that the solve goes on, so the problem's changes can be saved but not discarded
// (a discard rewrites the position under the running solve, or frees a new problem it still uses).
bool SettlePendingSolveBeforeLeaving(bool bAskEvenWithNumberBox, bool& bOkCancel, bool& bReleased)
{
    bOkCancel = false;
    bReleased = false;
    if (!CurrentProblem || !IsCurrentProblemBeingSolved()) return true;
    if (!bAskEvenWithNumberBox && IsProblemNumberBoxOpen()) {
        bOkCancel = true;
        return true;
    }
    switch (AskStopPendingSolve()) {
    case IDYES:
        StopSolving();
        ReleaseTemporaryDataOfProblem(*CurrentProblem);
        bReleased = true;
        return true;
    case IDNO: bOkCancel = true; return true;
    default: return false;
    }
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

// Shows the problem now current. The start-position check of a problem shown at its start board throws a
// ChessException for a position illegal for its task; it leaves navigation to the caller, which shows it as
// it shows every command's error (the problem stays current, the switch flag is cleared on the way out).
void ShowCurrentProblemAfterSwitch(bool bClearStatus)
{
    if (!CurrentProblem) return;
    TProblemContext& problem = *CurrentProblem;
    if (problem.Type == PT_GAME) {
        SetDisplayedChessboard(problem.DisplayedBoard ? problem.DisplayedBoard : problem.StartBoard, false, false);
    } else if (problem.DisplayedBoard) {
        SetDisplayedChessboard(problem.DisplayedBoard, false, false);
    } else {
        SetDisplayedChessboard(problem.StartBoard, false, false);
        CheckStartPositionForTask(*DisplayedChessboard, DisplayedChessboard->RootPliesLeft, true, nullptr);
    }
    // The main variant is shown when the option asks for it and the shown position's derived fields can be
    // recomputed (the status text cleared first when told).
    if (EngineSettings.ShowMainVariant && DisplayedChessboard && DisplayedChessboard->RecomputeFromSquares(false))
        DisplayMainVariant(false, true, false, bClearStatus);
    if (!ToggleProgressPanelSize(false)) InvalidateMainWindow();
}

}  // namespace

// The open file's problems are read and changed on the GUI thread (the regression test moves through them by
// running navigation on the GUI thread); a new problem enters the map under its lock all the same.
void NavigateToProblem(int32_t target, bool bAbsolute, bool bRecordView, bool bClearStatus)
{
    TProblemSwitchGuard guard;
    if (!guard.Owner() || !CurrentProblem) return;
    // The description and comment editors keep what was typed; the tag and variant boxes close only on a move
    // to the previous or next problem (below).
    CommitDescriptionEdit();
    CloseCommentEdit(false);
    DetailsTabSelected = false;
    bool bOkCancel = false, bReleased = false;
    // Cancel keeps the problem; a status text left by the caller stays for its next try.
    if (!SettlePendingSolveBeforeLeaving(false, bOkCancel, bReleased)) return;
    if (bReleased) SetStatusText(NavigationStatusText);
    PlayModeAtStart = true;
    // Cancelled, not saved, or a new problem dropped by No: the move is not made.
    if (AskToSaveChanges(bOkCancel) != 0) {
        InvalidateMainWindow();  // position-setting mode has been left
        return;
    }
    WaitForMovePresentation();
    // The main-variant play belongs to the problem left.
    MainVariantRunState = 0;
    if (!CurrentProblem) return;
    const int32_t currentId = CurrentProblem->Id;
    if (!bAbsolute) {
        CloseProblemNumberBox();
        CloseTagNameBox();
        CloseVariantNameCombo();
        if (target < 0) {
            // With a single problem the previous one is the problem itself: it is taken again all the same.
            if (const auto previous = FindPreviousProblemId(TheOpenFile.Problems, currentId)) MakeCurrent(*previous, bRecordView);
        } else if (const auto next = FindNextProblemId(TheOpenFile.Problems, currentId)) {
            MakeCurrent(*next, bRecordView);
        } else {
            SetStatusText(NavigationStatusText);
            if (AskCreateNewProblem()) InsertNewProblem(currentId + 1, bRecordView);
        }
    } else if (target != currentId && TheOpenFile.Problems.count(target)) {
        MakeCurrent(target, bRecordView);
    }
    ShowCurrentProblemAfterSwitch(bClearStatus);
    // The memory of branching cells is forgotten whenever navigation shows a problem, the same one included:
    // all of it, the variants shown through the last cell too, as the memory's own rule says (resetting only
    // the cell and the count would leave the variants of another problem's cell in it).
    BranchClickMemory.Clear();
    NavigationStatusText.clear();
}

namespace {

// A new problem under the next free number, made current; false when the user keeps the current one.
bool InsertProblemUnderNextFreeId()
{
    CommitDescriptionEdit();
    CloseCommentEdit(false);
    // Unlike navigation, an open problem-number box does not keep the question about the solve away.
    bool bOkCancel = false, bReleased = false;
    if (!SettlePendingSolveBeforeLeaving(true, bOkCancel, bReleased)) return false;
    if (bReleased) {
        {
            TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
            ProgressDisplay.MoveLines.clear();
        }
        SetStatusText(L"");
    }
    // Cancelled, not saved, or a new problem dropped by No: no new problem is made.
    if (AskToSaveChanges(bOkCancel) != 0) return false;
    MainVariantRunState = 0;
    WaitForMovePresentation();
    // The number is taken after the wait, not before it: the wait lets the window's messages through, and a
    // problem made by one of them meanwhile (the game command, a paste) would take the number taken before and
    // then be replaced by this one, lost with whatever the user had put into it.
    InsertNewProblem(NextFreeOpenProblemId(), true);
    // As on a move to another problem: the memory of the last branching cell clicked is the old problem's.
    BranchClickMemory.Clear();
    return true;
}

} // namespace

void NewProblem()
{
    TProblemSwitchGuard guard;
    if (!guard.Owner() || !InsertProblemUnderNextFreeId()) return;
    if (!ToggleProgressPanelSize(false)) InvalidateMainWindow();
    // The tablebase cache follows the new problem whatever the showing of its board did (it skips both steps
    // while the problem-number box is open, and the load when the tablebase levels are off): emptied while no
    // solve reads it, then filled from the cache file of the start position (two kings, always few enough men).
    if (!IsAnyProblemBeingSolved()) ClearTablebaseCache();
    if (CurrentProblem && CurrentProblem->StartBoard && CountTablebaseMen(*CurrentProblem->StartBoard) <= 7)
        LoadTablebaseCacheFile(TTablebaseMessageOwner::MainWindow, *CurrentProblem->StartBoard, true);
}

void NewGameProblem()
{
    CommitDescriptionEdit();
    CloseCommentEdit(false);
    // No question about a solve of the current problem: it goes on while the game is made, and so its changes
    // may be saved but not discarded (a discard would rewrite the position under the running solve).
    const bool bOkCancel = CurrentProblem && IsCurrentProblemBeingSolved();
    if (AskToSaveChanges(bOkCancel) != 0) return;
    // A main-variant play of the problem left behind ends here: its next step only follows the current
    // problem, so a play left marked as running would run nothing, yet the start button would show STOP and
    // the moves list, the arrows and the paste would refuse on the new game as during a play.
    MainVariantRunState = 0;
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = NextFreeOpenProblemId();
    // A game from the initial position, made whole before it is shown, and shown in position-setting mode: the
    // user may set it up first, and leaving the mode plays it from there.
    TChessboard& board = *problem->StartBoard;
    SetUpGameStartPosition(board);
    board.PliesLeft = board.RootPliesLeft = GamePlies;
    problem->Type = PT_GAME;
    problem->Plies = problem->StipulationPlies = GamePlies;
    // The counters and king squares at once: the board is shown next, and its paint (the material in the
    // status line, the tablebase look-up) reads them before any position check has filled them.
    board.RecomputeFromSquares(true);
    problem->DisplayedBoard = problem->StartBoard;
    // The game problem is not entered into the history of viewed problems: it is no problem gone to.
    EnterNewProblem(std::move(problem), false);
}

void GoToFirstProblem()
{
    if (!TheOpenFile.Problems.empty()) NavigateToProblem(TheOpenFile.Problems.begin()->first, true, true, true);
}

void GoToLastProblem()
{
    if (!TheOpenFile.Problems.empty()) NavigateToProblem(TheOpenFile.Problems.rbegin()->first, true, true, true);
}
