// Unsaved changes of the current problem: its snapshot, the save prompt that every command runs before it
// leaves the problem or the file, and the checks before the program quits. GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "app/files/ProblemSnapshot.h"

extern TProblemSnapshot SavedProblemSnapshot;

void TakeProblemSnapshot(bool bNewProblem);
bool HasUnsavedChanges();
// Makes the current problem count as changed (its shown form no longer matches the file).
void MarkCurrentProblemChanged();
// Undoes the changes of the current problem; true when a new, never saved problem was dropped.
bool RevertCurrentProblem();
// 0: the caller goes on; 1: the caller stops (cancelled, not saved, or saving failed); -1: the changes were
// discarded and the current problem, a new one, was dropped.
int8_t AskToSaveChanges(bool bOkCancel);
// True when no solve runs or the user agrees to quit while solves run.
bool ConfirmQuitWhileSolving();
// The checks before the window closes.
bool CanCloseProgram();
void ShowErrorBox(HWND owner, const std::string& text);
