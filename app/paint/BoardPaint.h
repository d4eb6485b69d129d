// The board and the controls against it: squares with their figures, the coordinate strips, the start
// button, the problem arrows, the set-up palette and the hand tool.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

void PaintProblemArrows(HDC dc);
// The squares of `squares` (the displayed board, or the position of a thread line under the mouse); the start
// button works from the displayed board and its position in the game. `pictures` is the paint's memory device
// context, the source of the bitmap copies.
void PaintBoard(HDC dc, HDC pictures, const TChessboard& squares, const TChessboard& displayed, bool bSolving);
// The tabs of the moves and details lists replace the palette outside position-setting mode while the
// displayed position has details data.
void PaintPaletteOrTabs(HDC dc, bool bSettingMode, const TChessboard& displayed);
void PaintHandTool(HDC dc, bool bSettingMode);
