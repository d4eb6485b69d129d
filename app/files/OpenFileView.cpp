#include "app/files/OpenFileView.h"

#include <exception>

#include "app/model/EditHistory.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/MenuState.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/SavedSnapshot.h"
#include "app/state/ShellState.h"
#include "app/variants/VariantWindow.h"
#include "platform/LanguageTexts.h"
#include "problems/ProblemFileReader.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/tools/ProblemSearch.h"

void ShowFirstProblemOfOpenFile(bool bShowMainVariant)
{
    CurrentProblem = TheOpenFile.Problems.empty() ? nullptr : TheOpenFile.Problems.begin()->second.get();
    if (!CurrentProblem) {
        SetDisplayedChessboard(nullptr, false, false);
        return;
    }
    PushViewedProblem((uint32_t)TheOpenFile.Problems.begin()->first);
    // The edit records name problems of the file read before: undone now they would write one of them onto
    // a problem of this file. Every switch of the shown problem empties them for that reason.
    EmptyEditHistory();
    TakeProblemSnapshot(false);
    SetDisplayedChessboard(CurrentProblem->StartBoard, false, false);
    // A problem that becomes the shown one shows its main variant: the option "ShowMainVariant" is defined as
    // applying whenever a problem is shown (an opening, a switch of the problem, and this reload alike).
    if (bShowMainVariant) ShowMainVariantAutomatically();
}

namespace {

bool IsAnyWorkRunning()
{
    return SolveRunning || WhiteMoveAnalysesRunning != 0 || BlackDefenceAnalysesRunning != 0 ||
           MovePresentationsRunning != 0 || RegressionTestRunning || RegressionTestThreadBusy;
}

std::wstring ExceptionText()
{
    std::wstring text;
    return TakeCurrentExceptionText(text) ? text : std::wstring(Tr(TMsg::CaptionErrorOccurred));
}

void ShowReloadFailure(const std::wstring& text)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionErrorOccurred), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void PollOpenFileChange()
{
    if (IsAnyWorkRunning() || TheOpenFile.ChangeNotification == INVALID_HANDLE_VALUE) return;
    if (WaitForSingleObject(TheOpenFile.ChangeNotification, 0) != WAIT_OBJECT_0) return;
    const uint64_t written = GetFileLastWriteTime(TheOpenFile.FileName);
    const bool bChanged = written != TheOpenFile.LastWriteTime;
    TheOpenFile.LastWriteTime = written;
    FindNextChangeNotification(TheOpenFile.ChangeNotification);
    if (!bChanged) return;
    if (HasUnsavedChanges()) {
        ShowMessage(MainWindow, Tr(TMsg::FileChangedWithUnsavedChanges), Tr(TMsg::CaptionInformation),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (ShowMessage(MainWindow, Tr(TMsg::FileChangedAskReload), Tr(TMsg::CaptionQuestion),
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        ReloadOpenProblemFile();
}

void ReloadOpenProblemFile()
{
    SetStatusText(SelectLanguageText(L"Otwieranie pliku...", L"Opening file...",
                                     L"\u0412\u0456\u0434\u043a\u0440\u0438\u0432\u0430\u043d\u043d\u044f "
                                     L"\u0444\u0430\u0439\u043b\u0443..."));
    InvalidateMainWindow();
    const std::wstring path = TheOpenFile.FileName;
    // The old problems go with the backup: every thread that worked on one has ended and is forgotten first.
    StopAllSolvers();
    TProblemContext* const shownProblem = CurrentProblem;
    TChessboard* const shownBoard = DisplayedChessboard;
    TProblemFile backup(std::move(TheOpenFile));
    ClearPerFileState();
    // The problems found name ids of the file as it was.
    FindState.Clear();
    try {
        // The reader throws at the first problem it cannot read; the failure below puts the old problems back,
        // so the problems read before it never stand in for the file.
        ReadProblemFile(path, TheOpenFile.Problems, false);
        if (TheOpenFile.Problems.empty()) throw std::string("File cannot be empty.");
        SetOpenFileName(path);
        ShowFirstProblemOfOpenFile();
    } catch (...) {
        // Every kind of failure ends here: one that left this command would end the program on the window's
        // thread, with the user's unsaved changes.
        const std::wstring text = ExceptionText();
        // The read may have shown one of its problems before it failed: those problems go now, so the window
        // shows the old problem again rather than name a freed one.
        CurrentProblem = nullptr;
        DisplayedChessboard = nullptr;
        MoveIntoOpenProblemFile(backup);
        CurrentProblem = shownProblem;
        DisplayedChessboard = shownBoard;
        WatchProblemFile();
        // The problems shown are the old ones, which no longer match the file.
        MarkCurrentProblemChanged();
        ShowReloadFailure(text);
        SetStatusText(L"");
        InvalidateMainWindow();
        return;
    }
    // The reload reports the count of the problems read, without the hints an opening adds.
    SetStatusText(FormatReloadedFileStatus(TheOpenFile.Problems.size()));
    InvalidateMainWindow();
}
