// The progress panel of the solving control, painted by the main window under the board.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

// Paints the panel: the status text, and while a solve runs its counters and thread lines. Texts without a
// colour of their own (the status text, the pass text, the moves, the node count) and the clock below are drawn
// in the context's text colour as the caller leaves it: black in every caller (the main window's paint
// restores each colour it sets, and a context fetched for the window starts black).
// `font` is the window's small text font (null: the default GUI font); the moves box of a hovered line goes at
// (boxX, boxY) of the same context.
void PaintProgressPanel(HDC dc, const RECT& panel, const TChessboard* board, HFONT font, int boxX = 435, int boxY = 130);
// Draws the running time of the problem's solve ("m:ss", "h:mm:ss" from one hour on) in the area, the place of
// the move-back and redo arrows of the tool row; painted under the clock lock that advances the count.
void ShowClockOfProblem(HDC dc, const RECT& area, int32_t problemId);
// Draws the given count there; the caller holds the clock lock (AdvanceClockOfProblem's painter).
void ShowClockSeconds(HDC dc, const RECT& area, uint32_t seconds);
