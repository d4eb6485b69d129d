#include "app/window/PrecalcTools.h"

// Stand-in: shows nothing yet (the status dialog of the precalculated files is not built).
void ShowPrecalculatedFilesStatus(bool, const TChessboard*) {}
