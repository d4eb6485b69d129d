#include "app/files/UnsavedChanges.h"

#include "app/model/EditHistory.h"

#include <exception>

#include "platform/LanguageTexts.h"
#include "app/state/OpenProblemFile.h"
#include "app/files/ProblemFileCommands.h"
#include "app/program/ProblemFileLogic.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/ShellState.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNumberBox.h"
#include "app/state/WindowMessages.h"
#include "app/variants/CommentEdits.h"
#include "core/ChessException.h"
#include "search/driver/SolveProblem.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/control/SolvingWindow.h"

namespace {

// Shows the problem that became current after a drop: its displayed board, else its start board with the
// start-position check.
void ShowProblemAfterDrop()
{
    if (CurrentProblem->DisplayedBoard) {
        SetDisplayedChessboard(CurrentProblem->DisplayedBoard, false, false);
        return;
    }
    SetDisplayedChessboard(CurrentProblem->StartBoard, false, false);
    CheckStartPositionForTask(*DisplayedChessboard, DisplayedChessboard->RootPliesLeft, true, nullptr);
}

bool DropNewProblem()
{
    const int32_t id = GetCurrentProblemId();
    // A thread still ending on the problem (its solve is over, its report on the way) ends before the problem
    // goes; the window answers meanwhile.
    const ULONGLONG start = GetTickCount64();
    PumpMainWindowMessagesUntil([id, start] { return !IsSolveThreadAlive(id) || GetTickCount64() - start >= 10000; });
    RemoveViewedProblem((uint32_t)id);
    // Nothing may show the problem while it goes.
    DisplayedChessboard = nullptr;
    CurrentProblem = nullptr;
    TheOpenFile.Problems.erase(id);
    // The edit records were of the dropped problem: none may be undone onto the one shown next.
    EmptyEditHistory();
    if (TheOpenFile.Problems.empty()) return true;
    CurrentProblem = TheOpenFile.Problems.rbegin()->second.get();
    // An illegal start position throws from its check. The snapshot is retaken first all the same: left as it
    // was, it would mark the problem now current as the new one, and the next No would drop that problem of
    // the file with it.
    std::exception_ptr checkError;
    try {
        ShowProblemAfterDrop();
    } catch (const ChessException&) {
        checkError = std::current_exception();
    }
    TakeProblemSnapshot(false);
    PushViewedProblem((uint32_t)CurrentProblem->Id);
    if (ProgressPanelEnlarged) ToggleProgressPanelSize(false);
    if (checkError) std::rethrow_exception(checkError);
    return true;
}

}  // namespace

bool RevertCurrentProblem()
{
    // The description being typed goes without an edit record: it is restored below, or goes with the problem.
    if (DescriptionEditOpen) CancelDescriptionEdit();
    if (!CurrentProblem) return false;
    if (SavedProblemSnapshot.IsNewProblem) return DropNewProblem();
    RestoreProblemFromSnapshot(SavedProblemSnapshot, *CurrentProblem);
    TChessboard& start = *CurrentProblem->StartBoard;
    if (&start != DisplayedChessboard) SetDisplayedChessboard(&start, false, false);
    start.PliesLeft = start.RootPliesLeft = (u16)(2 * SavedProblemSnapshot.Moves - 1);
    try {
        start.CheckPositionValidity(true);
    } catch (...) {
        // A failed check does not fail the discard. The snapshot holds the position as it was opened or last
        // saved, which a file may hold although it is illegal (the open command shows such a problem all the
        // same); its derived fields are recomputed as far as the check goes. Passed on, the error would break
        // off the question's caller after the problem had already been put back, and out of the close's
        // question (WM_CLOSE) it would unwind through the window procedure into the system's dispatch of the
        // message, where no handler of the program takes it: the program would go down with the window.
    }
    return false;
}

TSaveAnswer AskSaveAnswer(bool bOkCancel)
{
    const TSavePromptAction action =
        DecideSavePromptAction(HasUnsavedChanges(), IsProblemNumberBoxOpen(), RegressionTestRunning.load());
    if (action == TSavePromptAction::None) return TSaveAnswer::NoChanges;
    if (action == TSavePromptAction::SaveWithoutAsking) return TSaveAnswer::Save;
    if (action == TSavePromptAction::DiscardWithoutAsking) return TSaveAnswer::Discard;
    const int answer = ShowMessage(
        MainWindow,
        SelectLanguageText(L"W bie\u017c\u0105cym problemie s\u0105 zmiany.\nCzy chcesz je zapisa\u0107?",
                           L"There are changes in the current problem.\nDo you want to save them?",
                           L"\u0423 \u043f\u043e\u0442\u043e\u0447\u043d\u0456\u0439 \u0437\u0430\u0434\u0430\u0447\u0456 "
                           L"\u0454 \u0437\u043c\u0456\u043d\u0438.\n\u0417\u0431\u0435\u0440\u0435\u0433\u0442\u0438 "
                           L"\u0457\u0445?"),
        Tr(TMsg::CaptionQuestion), (bOkCancel ? MB_OKCANCEL : MB_YESNOCANCEL) | MB_ICONQUESTION);
    if (answer == IDYES || answer == IDOK) return TSaveAnswer::Save;
    if (answer == IDNO) return TSaveAnswer::Discard;
    if (answer == IDCANCEL) return TSaveAnswer::Cancel;
    return TSaveAnswer::NoAnswer;  // the box could not be shown: nothing saved, nothing discarded
}

int8_t SaveChangesNow()
{
    // The duplicate-position question answered No is no failure: nothing is written and the command goes on.
    if (SaveProblemFile()) return 0;
    ShowMessage(MainWindow,
                SelectLanguageText(L"B\u0142\u0105d zapisu do pliku", L"Error saving to file",
                                   L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0437\u0431\u0435\u0440\u0435\u0436\u0435\u043d\u043d\u044f "
                                   L"\u0443 \u0444\u0430\u0439\u043b"),
                Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

int8_t AskToSaveChanges(bool bOkCancel)
{
    switch (AskSaveAnswer(bOkCancel)) {
    case TSaveAnswer::NoChanges:
    case TSaveAnswer::NoAnswer: return 0;
    case TSaveAnswer::Cancel: return 1;
    case TSaveAnswer::Save: return SaveChangesNow();
    case TSaveAnswer::Discard: break;
    }
    // The moves taken back belong to the edited position: the restored one may not allow them.
    GetRedoMoveList(-1).clear();
    const bool bDropped = RevertCurrentProblem();
    InvalidateMainWindow();
    // -1: the new problem was dropped, and the caller does not carry out its command.
    return bDropped ? -1 : 0;
}

bool ConfirmQuitWhileSolving()
{
    const size_t solving = ProblemsBeingSolved.Snapshot().size();
    const bool bSolving = solving != 0;
    if (!bSolving && !RegressionTestRunning && !RegressionTestThreadBusy) return true;
    const std::wstring text =
        SelectLanguageText(L"Trwa szukanie rozwi\u0105zania dla ", L"Search for solution is pending for ",
                           L"\u0422\u0440\u0438\u0432\u0430\u0454 \u043f\u043e\u0448\u0443\u043a \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0443 "
                           L"\u0434\u043b\u044f ") +
        std::to_wstring(solving) +
        SelectLanguageText(L" problem(\u00f3w).\nCzy na pewno chcesz zako\u0144czy\u0107?",
                           L" problem(s).\nAre you sure you want to quit?",
                           L" \u0437\u0430\u0434\u0430\u0447(\u0456).\n\u0412\u0438 \u0434\u0456\u0439\u0441\u043d\u043e "
                           L"\u0445\u043e\u0447\u0435\u0442\u0435 \u0432\u0438\u0439\u0442\u0438?");
    return ShowMessage(MainWindow, text, Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CanCloseProgram()
{
    // A question that a solve has open (the engine's thread count, the heuristics dialog) is left as it is:
    // when the user keeps the program, the solve keeps its question; when the program closes, the stop of
    // every solve answers it No.
    // The save prompt's question (none while a regression test runs: its changes go as with No); Cancel keeps
    // the program.
    const TSaveAnswer changes = AskSaveAnswer(false);
    if (changes == TSaveAnswer::Cancel) return false;
    // Yes saves at once, whatever the next answer: a No to quitting keeps the program, and the save stands. A
    // save that failed keeps the program too. No discards the changes (the redo list goes, the problem is
    // reverted), but not while the current problem is being solved: a new problem would be dropped, and freed,
    // while its solve still runs, and a reverted position would change under the search.
    if (changes == TSaveAnswer::Save && SaveChangesNow() != 0) return false;
    if (changes == TSaveAnswer::Discard && !IsCurrentProblemBeingSolved()) {
        GetRedoMoveList(-1).clear();
        RevertCurrentProblem();
        InvalidateMainWindow();
    }
    return ConfirmQuitWhileSolving();
}

void ShowErrorBox(HWND owner, const std::string& text)
{
    ShowMessage(owner, AnsiToWide(text), Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
}
