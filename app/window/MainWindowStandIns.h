// Neutral stand-ins for routines of the main window whose work comes with the problem-file, navigation and
// variant commands. Each keeps its real name and says what it does not do yet.
#pragma once
#include <cstdint>

struct TChessboard;

// Asks nothing yet: no problem file is loaded, so nothing can be unsaved and no solve can run.
bool CanCloseProgram();
// False: no problem is loaded yet, so nothing can have changed.
bool HasUnsavedChanges();
// Shows nothing yet: no problem file is loaded.
void NavigateToProblem(uint32_t problemId, bool bByNumber);
// Shows nothing yet: there are no variants without a problem.
void ShowVariantListItem(unsigned index);
// The displayed board of the problem display (none until a problem file is read).
bool HasDisplayedBoard();
int GetDisplayedRootPlies();
const TChessboard* GetDisplayedChessboard();
