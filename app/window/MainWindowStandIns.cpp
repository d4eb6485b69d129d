/*
 * Answers questions about the displayed board from DisplayedChessboard, read afresh on each call:
 * without a board the answers are false, 0 and null.
 */
#include "app/window/MainWindowStandIns.h"

#include "app/files/ProblemDisplay.h"

bool CanCloseProgram() { return true; }
bool HasUnsavedChanges() { return false; }
void NavigateToProblem(uint32_t, bool) {}
void ShowVariantListItem(unsigned) {}

bool HasDisplayedBoard() { return DisplayedChessboard != nullptr; }
int GetDisplayedRootPlies() { return DisplayedChessboard ? DisplayedChessboard->RootPliesLeft : 0; }
const TChessboard* GetDisplayedChessboard() { return DisplayedChessboard; }
