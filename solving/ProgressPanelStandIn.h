// Stand-in for the progress panel of the solving control, which comes with solving from the window.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

// Shows only the status text in the panel: no solve can run yet, so there are no counters or thread lines.
void PaintProgressPanel(HDC dc, const RECT& panel, const TChessboard* board);
