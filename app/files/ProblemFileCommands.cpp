#include "app/files/ProblemFileCommands.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

#include "platform/LanguageTexts.h"
#include "app/model/EditHistory.h"
#include "app/state/OpenProblemFile.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/ShellState.h"
#include "app/variants/CommentEdits.h"
#include "app/variants/VariantWindow.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/UnsavedChanges.h"
#include "app/state/WindowUtils.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"
#include "problems/Tags.h"
#include "search/driver/SolveProblem.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/tools/ProblemSearch.h"

namespace {

const wchar_t* QuestionCaption() { return Tr(TMsg::CaptionQuestion); }

bool AskYesNo(const std::wstring& text)
{
    return ShowMessage(MainWindow, text, QuestionCaption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowFailureText(const std::wstring& text)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionErrorOccurred), MB_OK | MB_ICONEXCLAMATION);
}

bool IsRegressionTestUnderWay() { return RegressionTestRunning || RegressionTestThreadBusy; }

bool IsAnySolveThreadRunning(bool bIncludeRegressionTest)
{
    return IsAnyProblemBeingSolved() || SolveRunning || WhiteMoveAnalysesRunning != 0 ||
           BlackDefenceAnalysesRunning != 0 || MovePresentationsRunning != 0 ||
           (bIncludeRegressionTest && IsRegressionTestUnderWay());
}

void ShowWriteError()
{
    ShowMessage(MainWindow,
                SelectLanguageText(L"B\u0142\u0105d zapisu do pliku", L"Error writing to file",
                                   L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0437\u0430\u043f\u0438\u0441\u0443 "
                                   L"\u0443 \u0444\u0430\u0439\u043b"),
                Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
}

void InvalidateSaveIcon()
{
    if (!MainWindow) return;
    const RECT save{590, 90, 623, 126};
    InvalidateRect(MainWindow, &save, FALSE);
}

// The duplicate-position question; false when the user does not want to save (answered No).
bool ConfirmSaveOfDuplicatePosition()
{
    if (!CurrentProblem) return true;
    const std::wstring same = FindSamePositionProblem(TheOpenFile.Problems, CurrentProblem->Id);
    if (same.empty()) return true;
    return AskYesNo(SelectLanguageText(L"Ta sama pozycja istnieje ju\u017c w tym pliku jako problem:\n",
                                       L"The same position already exists in this file as the following problem:\n",
                                       L"\u0422\u0430\u043a\u0430 \u0441\u0430\u043c\u0430 \u043f\u043e\u0437\u0438\u0446\u0456\u044f "
                                       L"\u0432\u0436\u0435 \u0454 \u0432 \u0446\u044c\u043e\u043c\u0443 \u0444\u0430\u0439\u043b\u0456 "
                                       L"\u044f\u043a \u0437\u0430\u0434\u0430\u0447\u0430:\n") +
                    same +
                    SelectLanguageText(L"\n\nCzy mimo to chcesz zapisa\u0107 zmiany?",
                                       L"\n\nDo you want to save changes anyway?",
                                       L"\n\n\u0412\u0441\u0435 \u043e\u0434\u043d\u043e \u0437\u0431\u0435\u0440\u0435\u0433\u0442\u0438 "
                                       L"\u0437\u043c\u0456\u043d\u0438?"));
}

void AfterSuccessfulWrite()
{
    TakeProblemSnapshot(false);
    InvalidateSaveIcon();
    // An open description or comment editor is closed and marked closed, without an edit-history record. Its
    // text is not lost: each change of an editor goes into the problem as it is typed, so the file just
    // written holds it.
    CloseInPlaceEditorsWithoutRecord();
    UpdateMenusAndTooltips();
}

std::wstring OpeningFileText()
{
    return SelectLanguageText(L"Otwieranie pliku...", L"Opening file...",
                              L"\u0412\u0456\u0434\u043a\u0440\u0438\u0432\u0430\u043d\u043d\u044f \u0444\u0430\u0439\u043b\u0443...");
}

// Reads the other file of the append and remove commands; false (after the message) when it cannot be read.
bool ReadOtherFile(const std::wstring& name, TProblemFile& other)
{
    try {
        ReadProblemFile(name, other.Problems, false);
        return true;
    } catch (...) {
        std::wstring text;
        if (!TakeCurrentExceptionText(text)) throw;
        ShowFailureText(text);
        return false;
    }
}

// The common start of append and remove: the other file's name, or empty when the command ends.
std::wstring StartMergeCommand()
{
    // The regression test walks the open file's problems too: it must have ended before any is deleted.
    if (!StopSolvesAndWaitForThreads(true)) return std::wstring();
    if (AskToSaveChanges(false) != 0) return std::wstring();
    const std::wstring name = ShowOpenFileDialog(L"cp");
    if (name.empty()) return name;
    ClearPerFileState();
    return name;
}

void MakeProblemCurrentAgain(int32_t id)
{
    const auto found = TheOpenFile.Problems.find(id);
    if (found != TheOpenFile.Problems.end()) CurrentProblem = found->second.get();
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

std::wstring BuildFilterText(const std::wstring& extension)
{
    std::wstring upper = extension;
    for (wchar_t& c : upper) c = (wchar_t)towupper(c);
    std::wstring filter = upper + L" Files (*." + extension + L")" + L'\0' + L"*." + extension + L'\0' + L'\0';
    return filter;
}

std::wstring ShowFileDialog(std::wstring extension, bool bSave)
{
    // The save dialog's default extension is the caller's text as it stands; the filter is built without
    // a leading ".".
    const std::wstring defaultExtension = extension;
    if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
    const std::wstring filter = BuildFilterText(extension);
    wchar_t fileName[260] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = MainWindow;
    dialog.lpstrFilter = filter.c_str();
    // No initial folder and an empty name: the dialog opens where the system puts it.
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = 260;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (bSave ? 0 : OFN_FILEMUSTEXIST);
    dialog.lpstrDefExt = bSave ? defaultExtension.c_str() : L"";
    const BOOL bChosen = bSave ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    return bChosen ? std::wstring(fileName) : std::wstring();
}

}  // namespace

namespace {

// The question before the solves go, and their stop. False when the user keeps them.
bool AskAndStopAllSolvers(bool bIncludeRegressionTest)
{
    // The user is asked only while a problem is being solved or the regression test runs: a solve that has
    // ended and still shows its key, or an analysis that has left the registry and winds down, is no search
    // to give up.
    const bool bAsk = IsAnyProblemBeingSolved() || (bIncludeRegressionTest && IsRegressionTestUnderWay());
    if (bAsk) {
        if (!AskYesNo(SelectLanguageText(
                L"Wszystkie trwaj\u0105ce w\u0105tki szukania mata zostan\u0105 zatrzymane.\nCzy chcesz kontynuowa\u0107?",
                L"All pending threads of mate search will be stopped.\nDo you want to continue?",
                L"\u0423\u0441\u0456 \u043f\u043e\u0442\u043e\u043a\u0438 \u043f\u043e\u0448\u0443\u043a\u0443 \u043c\u0430\u0442\u0443 "
                L"\u0431\u0443\u0434\u0435 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e.\n\u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?")))
            return false;
        if (bIncludeRegressionTest) RegressionTestRunning = false;
    }
    // Threads that have ended are forgotten as well: the registry may not name a problem that goes next. A
    // thread still winding down (a key being presented, the end of an analysis) is told to stop, and the play
    // of the main variant starts no further solve.
    StopAllSolvers();
    return true;
}

}  // namespace

bool StopSolvesAndWaitForThreads(bool bIncludeRegressionTest)
{
    if (!AskAndStopAllSolvers(bIncludeRegressionTest)) return false;
    // The problems may go only when no thread uses them any more: freed under a presentation or an analysis
    // that still plays its move on their boards, they would crash it. The wait asks nothing.
    PumpMainWindowMessagesUntil([bIncludeRegressionTest] { return !IsAnySolveThreadRunning(bIncludeRegressionTest); });
    return true;
}

std::wstring ShowOpenFileDialog(std::wstring extension) { return ShowFileDialog(std::move(extension), false); }
std::wstring ShowSaveFileDialog(std::wstring extension) { return ShowFileDialog(std::move(extension), true); }

void OpenProblemFile(const std::wstring* path, bool bCreateNew)
{
    if (!AskAndStopAllSolvers(true)) return;
    // The old problems go only when no thread uses them any more (freed under a presentation or an analysis
    // that still plays its move on their boards, they would crash it): the wait is for the threads themselves,
    // the regression test's included. Each round first looks whether they have ended, then lets the window
    // handle what waits for it (a thread that winds down may wait for the window) and sleeps 100 ms.
    while (IsAnySolveThreadRunning(true)) {
        PumpMainWindowMessages();
        Sleep(100);
    }
    if (AskToSaveChanges(false) != 0) return;
    const std::wstring name = path ? *path : bCreateNew ? ShowSaveFileDialog(L"cp") : ShowOpenFileDialog(L"cp");
    if (name.empty()) return;
    ClearPerFileState();
    try {
        if (bCreateNew) CreateProblemFileTemplate(name, MainWindow, 1);
        SetMainWindowTitle(false);
        SetStatusText(OpeningFileText());
        InvalidateMainWindow();
        PumpMainWindowMessages();
        // Nothing may show the old problems while they go.
        CurrentProblem = nullptr;
        DisplayedChessboard = nullptr;
        DeleteAllProblems(TheOpenFile.Problems);
        // The problems found, and the edit records, named problems of the old file.
        FindState.Clear();
        EmptyEditHistory();
        {
            // The open file's map is filled under its lock (the reader takes the same recursive lock again for
            // each problem it stores). Nothing here waits for another thread, and the only painting that takes
            // the lock runs on this thread, so holding it over the read cannot deadlock.
            TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProblemMapLock());
            // The reader throws at the first problem it cannot read; the failure below then drops every
            // problem and opens the starter problem with no file name, so nothing is ever written over the
            // file that failed.
            ReadProblemFile(name, TheOpenFile.Problems, false);
        }
        SetOpenFileName(name);
        CurrentProblem = TheOpenFile.Problems.empty() ? nullptr : TheOpenFile.Problems.begin()->second.get();
        if (CurrentProblem) {
            // The viewed-problem history stays empty: the first problem shown is no problem gone to.
            TakeProblemSnapshot(false);
            ShowCurrentProblemBoard();
            // The checks of the first position never fail the command: an illegal first position is opened and
            // shown all the same. Then the main variant is shown, in a catch of its own: a main variant that
            // cannot be shown does not fail the opening either, where the failure of the file's reading would
            // take it and delete the problems just read.
            try {
                if (DisplayedChessboard && CurrentProblem->Type == PT_GAME)
                    DisplayedChessboard->CheckPositionValidity(true);
                else if (DisplayedChessboard)
                    CheckStartPositionForTask(*DisplayedChessboard, DisplayedChessboard->RootPliesLeft, true, nullptr);
            } catch (...) {
            }
            try {
                ShowMainVariantAutomatically();
            } catch (...) {
            }
        }
        SetMainWindowTitle(true);
        SetStatusText(FormatOpenedFileStatus(TheOpenFile.Problems.size()));
        InvalidateMainWindow();
    } catch (...) {
        std::wstring text;
        if (!TakeCurrentExceptionText(text)) throw;
        CurrentProblem = nullptr;
        DisplayedChessboard = nullptr;
        DeleteAllProblems(TheOpenFile.Problems);
        ShowFailureText(text);
        SetStatusText(SelectLanguageText(L"B\u0142\u0105d otwierania pliku", L"Error opening file",
                                         L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0432\u0456\u0434\u043a\u0440\u0438\u0442\u0442\u044f "
                                         L"\u0444\u0430\u0439\u043b\u0443"));
    }
    EnsureStarterProblem();
    UpdateMenusAndTooltips();
}

void NewProblemFile() { OpenProblemFile(nullptr, true); }

bool SaveProblemFile()
{
    // Any failure during the whole save (the question, the name, the write, the snapshot, closing the editors)
    // is reported as a failed write.
    try {
        // Answered No: nothing is written, and no failure is reported either, so the calling command goes on.
        if (!ConfirmSaveOfDuplicatePosition()) return true;
        if (TheOpenFile.FileName.empty()) return SaveProblemFileAs();
        WriteProblemFile(TheOpenFile.FileName.c_str(), TheOpenFile.Problems);
        AfterSuccessfulWrite();
        return true;
    } catch (...) {
        ShowWriteError();
        return false;
    }
}

bool SaveProblemFileAs()
{
    try {
        const std::wstring name = ShowSaveFileDialog(L"cp");
        if (name.empty()) return false;
        // The open file is the new one from here on, also when the write fails. An existing file of that name
        // is replaced without a question (the dialog asks none either): the writer keeps it as its ".BAK"
        // backup.
        SetOpenFileName(name);
        if (!SaveProblemFile()) return false;
        SetMainWindowTitle(true);
        InvalidateSaveIcon();
        return true;
    } catch (...) {
        ShowWriteError();
        return false;
    }
}

void AppendProblemsFromFile()
{
    const int32_t currentId = GetCurrentProblemId();
    const std::wstring name = StartMergeCommand();
    if (name.empty()) return;
    TProblemFile other;
    if (!ReadOtherFile(name, other)) return;
    const TAppendResult result = AppendNewProblems(TheOpenFile.Problems, other.Problems);
    const std::wstring report = FormatAppendReport(TheOpenFile.Problems, result);
    if (result.Appended.empty()) {
        ShowMessage(MainWindow, report, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    } else if (AskYesNo(report)) {
        SaveProblemFile();
    } else {
        UndoAppend(TheOpenFile.Problems, result);
    }
    MakeProblemCurrentAgain(currentId);
}

void RemoveProblemsListedInFile()
{
    const int32_t currentId = GetCurrentProblemId();
    const std::wstring name = StartMergeCommand();
    if (name.empty()) return;
    TProblemFile other;
    if (!ReadOtherFile(name, other)) return;
    TRemoveResult result = RemoveListedProblems(TheOpenFile.Problems, other.Problems, currentId);
    const std::wstring report = FormatRemoveReport(result);
    if (result.Removed.empty()) {
        ShowMessage(MainWindow, report, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    } else if (AskYesNo(report)) {
        SaveProblemFile();
        result.Removed.clear();
    } else {
        UndoRemove(TheOpenFile.Problems, result);
    }
    MakeProblemCurrentAgain(currentId);
}

void ImportTagSetFromFile()
{
    const std::wstring name = ShowOpenFileDialog(L"cp");
    if (name.empty()) return;
    FILE* file = _wfopen(name.c_str(), L"rt");
    if (!file) {
        ShowMessage(MainWindow,
                    SelectLanguageText(L"B\u0142\u0105d odczytu pliku.", L"Error reading file.",
                                       L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0447\u0438\u0442\u0430\u043d\u043d\u044f "
                                       L"\u0444\u0430\u0439\u043b\u0443."),
                    Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string text;
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
    std::fclose(file);
    for (const std::wstring& tag : CollectTagSet(text)) AddKnownTag(tag);
}
