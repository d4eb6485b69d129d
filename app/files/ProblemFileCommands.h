// The file commands of the main window: open, new, save, save as, append and remove problems of another
// file, the file dialogs and the import of another file's tag set. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

// With no path the open dialog (or, with bCreateNew, the save dialog) asks for one.
void OpenProblemFile(const std::wstring* path, bool bCreateNew);
void NewProblemFile();
// False only when the save failed ("Error writing to file" shown) or no name was chosen. The duplicate-position
// question answered No writes nothing and gives true.
bool SaveProblemFile();
// True when the file was written under a newly chosen name.
bool SaveProblemFileAs();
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
