// The board and the controls against it: squares with their figures, the coordinate strips, the start
// button, the problem arrows, the set-up palette and the hand tool.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

void PaintProblemArrows(HDC dc);
void PaintBoard(HDC dc, const TChessboard& board);
void PaintPaletteOrTabs(HDC dc, bool bSettingMode);
void PaintHandTool(HDC dc, bool bSettingMode);
