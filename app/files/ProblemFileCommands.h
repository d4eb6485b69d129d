// The file commands of the main window: open, new, save, save as, append and remove problems of another
// file, the file dialogs and the import of another file's tag set. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

enum class TSaveOutcome : uint8_t {
    Written,
    Declined,  // the user chose not to write (a question answered No): nothing written, nothing reported
    Failed,    // writing failed or no name was chosen; the user's file is as it was
};

// With no path the open dialog (or, with bCreateNew, the save dialog) asks for one.
void OpenProblemFile(const std::wstring* path, bool bCreateNew);
void NewProblemFile();
TSaveOutcome SaveProblemFile();
TSaveOutcome SaveProblemFileAs();
void AppendProblemsFromFile();
void RemoveProblemsListedInFile();
void ImportTagSetFromFile();

// The chosen path, or an empty text when the user cancelled. The extension may start with ".".
std::wstring ShowOpenFileDialog(std::wstring extension);
std::wstring ShowSaveFileDialog(std::wstring extension);

// Before problems are deleted or replaced: asks while a problem is being solved or the regression test runs,
// stops every solve and waits, pumping messages, until every solve, analysis, presentation and
// regression-test thread has ended. False when the user declined.
bool StopSolvesAndWaitForThreads(bool bIncludeRegressionTest);
