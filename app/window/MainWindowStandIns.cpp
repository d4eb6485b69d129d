#include "app/window/MainWindowStandIns.h"

bool CanCloseProgram() { return true; }
bool HasUnsavedChanges() { return false; }
void NavigateToProblem(uint32_t, bool) {}
void ShowVariantListItem(unsigned) {}
bool HasDisplayedBoard() { return false; }
int GetDisplayedRootPlies() { return 0; }
const TChessboard* GetDisplayedChessboard() { return nullptr; }
