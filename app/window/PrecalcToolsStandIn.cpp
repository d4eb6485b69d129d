#include "app/window/PrecalcTools.h"

// Does not verify anything yet: the verification dialog comes with the precalculated-data tools.
void VerifyPrecalculatedDataOfType(bool) {}
// Shows no status yet: the status dialog comes with the precalculated-data tools.
void ShowPrecalculatedFilesStatus(bool, const TChessboard*) {}
// Does not move yet: the browsing of the global register comes with the precalculated-data tools.
void GoToMaxMatePositionOfType(HWND, bool) {}
