/*
 * Saves, loads and clears the temporary register of the current problem in answer to menu
 * commands. The save and load commands differ only in a flag that picks the problem's default path
 * or a file dialog, and hand over to one shared routine each. These routines and the clear command
 * do nothing without a current problem that has a register, then check whether an analysis is
 * under way before they touch the data. Each handles that case differently: saving accepts a
 * paused analysis, loading refuses both, clearing asks first.
 */
#include "app/commands/TempRegisterCommands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/files/ProblemFileCommands.h"
#include "app/program/TempRegisterFiles.h"
#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "solving/control/SolvingControl.h"
#include "solving/dialogs/SaveTempRegisterDialog.h"

namespace {

// The save's size and packing, as the register-save dialog left them.
i32 SaveTempRegisterSizeMB = 10;
// Both values are overwritten after each accepted save dialog, so the initial ones are never what
// a save uses.
bool SaveTempRegisterPacked = true;

void Inform(const std::wstring& text, UINT icon = MB_ICONINFORMATION)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | icon);
}

// Any answer other than OK counts as a refusal, so callers can simply return on false.
bool AskOkCancel(const std::wstring& text)
{
    return ShowMessage(MainWindow, text, Tr(TMsg::CaptionQuestion), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The answer is the return value of the stop request made with false. It also covers a paused
// analysis, which is why SaveRegister tests for SS_PAUSE separately.
bool IsBeingSolved(const TProblemContext& problem) { return RequestStopForProblem(problem.Id, false); }

void SaveRegister(bool bChooseFile)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem || !problem->TemporaryRegister) return;
    if (IsBeingSolved(*problem) && problem->SolveState.GetState() != SS_PAUSE) {
        Inform(SelectLanguageText(L"Trwa analiza. Zatrzymaj j\u0105 lub wstrzymaj przed zapisem danych tymczasowych",
                                  L"Analysis pending. Stop it or pause it before trying to save temporary data",
                                  L"Analysis pending. Stop it or pause it before trying to save temporary data"));
        return;
    }
    if (OpenSaveTempRegisterDialog(MainWindow) == IDCANCEL) return;
    // The dialog's size is unsigned, so it is capped before the cast: 3000000000 becomes
    // 2147483647 instead of a negative number.
    SaveTempRegisterSizeMB = (i32)std::min<uint32_t>(SaveTmpRegMaxFileSizeMB, INT32_MAX);
    SaveTempRegisterPacked = SaveTmpRegCompress;
    std::wstring path = GetDefaultTempRegisterPath(*problem).wstring();
    if (bChooseFile) {
        path = ShowSaveFileDialog(L"tmpReg");
        if (path.empty()) return;
    }
    // The question comes for the default path as well as for a chosen one, and a refusal leaves
    // the existing file untouched.
    if (DoesFileExist(path) &&
        !AskOkCancel(SelectLanguageText(L"Plik ju\u017c istnieje. Czy chcesz go nadpisa\u0107?", L"The file already exists. Do you want to overwrite it?",
                                        L"The file already exists. Do you want to overwrite it?")))
        return;
    // Rounds an even ply count down to the odd one below it: 7 stays 7, 8 gives 7.
    const i16 top = (i16)((problem->Plies % 2) ? problem->Plies : problem->Plies - 1);
    TTempRegisterSaveResult result;
    try {
        result = SaveTemporaryRegisterFile(*problem->TemporaryRegister, path, SaveTempRegisterSizeMB, SaveTempRegisterPacked, top);
    } catch (...) {
        // An exception skips the assignment of the result, so the status is set here to make the
        // switch below report a write error.
        result.Status = TTempRegisterSaveStatus::WriteFailed;
    }
    switch (result.Status) {
    case TTempRegisterSaveStatus::Written: {
        std::wstring text = SelectLanguageText(L"Utworzono plik: ", L"File created: ", L"File created: ") + path;
        // The levels note is added only when the file lacks some levels, so that the user knows
        // the save is partial.
        if (!result.bAllLevels) text += FormatSavedLevelsNote(problem->Plies, result.LevelReached);
        Inform(text);
        return;
    }
    case TTempRegisterSaveStatus::OpenFailed:
        Inform(SelectLanguageText(L"B\u0142\u0105d otwarcia pliku ", L"Error opening file ", L"Error opening file ") + path);
        return;
    case TTempRegisterSaveStatus::CloseFailed:
        // A close that fails ends the save without a message (the old file is kept).
        return;
    case TTempRegisterSaveStatus::WriteFailed:
        Inform(SelectLanguageText(L"B\u0142\u0105d zapisu do pliku ", L"Error writing to file ", L"Error writing to file ") + path);
    }
}

void LoadRegister(bool bChooseFile)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem || !problem->TemporaryRegister) return;
    // Unlike saving, a pause is not enough here, because loading changes the register that the
    // paused analysis would go on using.
    if (IsBeingSolved(*problem)) {
        Inform(SelectLanguageText(L"Trwa analiza.", L"Analysis is pending.", L"Analysis is pending."));
        return;
    }
    std::wstring path = GetDefaultTempRegisterPath(*problem).wstring();
    if (bChooseFile) {
        path = ShowOpenFileDialog(L"tmpReg");
        if (path.empty()) return;
    }
    // The choice depends on the plies left at the root: 14 gives 16384 buckets, 15 gives 524288.
    // Without a start board the larger number is used.
    const u32 buckets = problem->StartBoard && problem->StartBoard->RootPliesLeft < 15 ? 16384 : 524288;
    std::string error;
    const TTempRegisterLoadStatus status =
        LoadTemporaryRegisterFile(*problem->TemporaryRegister, path, buckets, EngineSettings.LogToFileTmpRegLoad, error);
    const std::wstring readError = SelectLanguageText(L"B\u0142\u0105d odczytu pliku ", L"Error reading file ", L"Error reading file ") + path;
    if (status == TTempRegisterLoadStatus::OpenFailed) return Inform(readError);
    // The loader's own error text is narrow, so it is widened and put below the general message;
    // when it is empty, the general message stands alone.
    if (status == TTempRegisterLoadStatus::ReadFailed) return Inform(error.empty() ? readError : readError + L"\n\n" + AnsiToWide(error));
    // Open and read failures have returned by now. Any status other than Loaded is reported as a
    // file read with invalid positions, with a warning icon.
    std::wstring text = status == TTempRegisterLoadStatus::Loaded
                            ? SelectLanguageText(L"Plik zosta\u0142 wczytany: ", L"File has been read: ", L"File has been read: ") + path
                            : SelectLanguageText(L"Plik zosta\u0142 wczytany z b\u0142\u0119dami: ", L"File has been read with errors: ",
                                                 L"File has been read with errors: ") +
                                  path + L"\n\nNOTE: invalid positions were detected - invalid data?";
    // With this option on, the data just loaded would be lost when the analysis starts, so the
    // user is told now.
    if (EngineSettings.ClearRegisterOnStartSolving) text += L"\n\nNote: Option to clear temporary data on start of analysis (first move) is on";
    Inform(text, status == TTempRegisterLoadStatus::Loaded ? MB_ICONINFORMATION : MB_ICONWARNING);
}

}  // namespace

void OnClearTempRegisterCommand(const TCommandContext&)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem || !problem->TemporaryRegister) return;
    // The question is asked only while an analysis is running or paused; otherwise the register is
    // cleared at once.
    if (IsBeingSolved(*problem) &&
        !AskOkCancel(SelectLanguageText(L"Trwa analiza. Czy na pewno usun\u0105\u0107 dane tymczasowe z pami\u0119ci?",
                                        L"Analysis pending. Are you sure you want to delete temporary data from memory?",
                                        L"Analysis pending. Are you sure you want to delete temporary data from memory?")))
        return;
    problem->TemporaryRegister->Clear(0, false);
    // The positions kept per set of special heuristics go with it: they are the same kind of knowledge.
    ClearHeuristicPositions(*problem);
}

void OnSaveTempRegisterCommand(const TCommandContext&) { SaveRegister(false); }
void OnSaveTempRegisterAsCommand(const TCommandContext&) { SaveRegister(true); }
void OnLoadTempRegisterCommand(const TCommandContext&) { LoadRegister(false); }
void OnLoadTempRegisterFromCommand(const TCommandContext&) { LoadRegister(true); }
