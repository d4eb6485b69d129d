// Painting of the main window. Everything is drawn into a back buffer first and then copied, so the window
// never flickers; until the board and its panels are painted in full, the board shows its empty squares.
#pragma once
#include <windows.h>

void OnPaint(HWND window);
// Set when the title text is taller than the layout expects (display scaling).
extern bool DisplayScalingDetected;
// Loads the figure pictures; true when every one loaded.
bool LoadBoardBitmaps();
