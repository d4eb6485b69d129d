#include "app/commands/FindCommands.h"

#include <windows.h>

#include <string>

#include "app/state/OpenProblemFile.h"
#include "app/files/ProblemFileCommands.h"
#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNavigation.h"
#include "app/state/WindowUtils.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/progress/StatusText.h"
#include "solving/dialogs/FindProblemDialog.h"
#include "solving/tools/FenFileCheck.h"
#include "solving/tools/ProblemSearch.h"

namespace {

void Inform(const std::wstring& text) { MessageBoxW(MainWindow, text.c_str(), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION); }

void GoToFoundProblem(bool bFirst, bool bPrevious, bool bNoSimilarNote)
{
    const TFindStep step = FindNextProblem(FindState, CurrentProblem ? CurrentProblem->Id : 0, bFirst, bPrevious, bNoSimilarNote);
    // Without a target the last message says that no problem was found: the note before it (only similar
    // positions) is shown first, and only then is the status text emptied.
    const bool bNothingFound = !step.bMove && FindState.ErrorText.empty() && !step.Messages.empty();
    for (size_t i = 0; i < step.Messages.size(); ++i) {
        if (bNothingFound && i + 1 == step.Messages.size()) {
            SetStatusText(L"");
            InvalidateRect(MainWindow, nullptr, FALSE);
        }
        Inform(step.Messages[i]);
    }
    if (!step.bMove) return;
    NavigationStatusText = step.Status;
    NavigateToProblem(step.Target, true, true, false);
}

}  // namespace

void OnFindProblemCommand(const TCommandContext&)
{
    if (OpenFindProblemDialog(MainWindow, TheOpenFile.Problems, CurrentProblem ? CurrentProblem->Id : 0) == 1) GoToFoundProblem(true, false, false);
}

// F3 and Shift+F3 step through the problems an earlier Find found; without one the step says that no problem
// matches.
void OnFindNextCommand(const TCommandContext&) { GoToFoundProblem(false, false, false); }

void OnFindPreviousCommand(const TCommandContext&) { GoToFoundProblem(false, true, false); }

// The positions like the displayed one: the search keeps its matches in FindState for F3 and Shift+F3.
void FindSimilarPositions()
{
    const TChessboard* shown = CurrentProblem ? (CurrentProblem->DisplayedBoard ? CurrentProblem->DisplayedBoard : CurrentProblem->StartBoard) : nullptr;
    if (!shown) return;
    char placement[128] = {};
    shown->WriteFENChars(placement, true, 1);
    // The search starts the heuristics log afresh as every search does, though this one analyses nothing.
    TProblemSearchHooks hooks;
    hooks.CurrentId = CurrentProblem->Id;
    hooks.HeuristicsLogPath = "SearchHeuristics.log";
    try {
        SearchProblems(TheOpenFile.Problems, SimilarPositionCriteria(placement), true, FindState, nullptr, "SearchProblems.log", &hooks);
    } catch (...) {
        // Nothing of the search is kept: a half-filled list would let F3 walk to problems the failed search
        // never matched, with criteria lines of a search that did not end. The next step says that nothing was
        // found.
        FindState.Clear();
    }
}

void OnFindSimilarCommand(const TCommandContext&)
{
    const TChessboard* shown = CurrentProblem ? (CurrentProblem->DisplayedBoard ? CurrentProblem->DisplayedBoard : CurrentProblem->StartBoard) : nullptr;
    if (!shown) return;
    FindSimilarPositions();
    GoToFoundProblem(true, false, true);
}

void OnCheckFenFileCommand(const TCommandContext&)
{
    const std::wstring path = ShowOpenFileDialog(L"*");
    if (path.empty()) return;
    CheckFENCodesOfTextFile(
        path, TheOpenFile.Problems,
        [](const std::wstring& question) {
            return MessageBoxW(MainWindow, question.c_str(), Tr(TMsg::CaptionInformation), MB_YESNO | MB_ICONINFORMATION) == IDYES;
        },
        Inform);
}

void OnMoveChoiceGameCommand(const TCommandContext&) { NewGameProblem(); }
