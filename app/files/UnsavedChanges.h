// Unsaved changes of the current problem: the save prompt that every command runs before it
// leaves the problem or the file, and the checks before the program quits. GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// The snapshot itself and the test for changes: app/state/SavedSnapshot.h.
#include "app/state/SavedSnapshot.h"

// Undoes the changes of the current problem; true when a new, never saved problem was dropped.
bool RevertCurrentProblem();
// 0: the caller goes on (no changes, saved, or discarded from a problem of the file); 1: the caller stops
// (cancelled, not saved, or saving failed); -1: the changes were discarded and the current problem, a new
// one, was dropped: the caller stops too. With the problem-number box open the changes are saved without a
// question; while a regression test runs they are discarded without one.
int8_t AskToSaveChanges(bool bOkCancel);
// The save prompt's question alone: what the user chose, nothing carried out yet. NoAnswer: the box could
// not be shown.
enum class TSaveAnswer : uint8_t { NoChanges, Save, Discard, Cancel, NoAnswer };
TSaveAnswer AskSaveAnswer(bool bOkCancel);
// 0: saved; 1: not written (declined, or failed after its message).
int8_t SaveChangesNow();
// True when no solve runs or the user agrees to quit while solves run.
bool ConfirmQuitWhileSolving();
// The checks before the window closes, in this order: the question about the current problem's changes (Yes
// saves at once), then the one about running solves. False when the close is cancelled (nothing lost: edits
// that were to be discarded are still there, saved ones stay saved) or the save failed.
// Discarded changes are left as they are: the program ends, nothing is written after this.
bool CanCloseProgram();
void ShowErrorBox(HWND owner, const std::string& text);
