// The mouse on the main window's board, palette and the buttons around the board: a press picks up a
// figure (or a palette figure), the release makes the move or the edit, and the right button empties a
// square in position-setting mode or steps ten moves back and forth. GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>

extern int8_t DragSquare;
extern int8_t MoveFromSquare;
extern int8_t DragTargetSquare;
extern uint8_t SelectedPaletteFigure;
extern bool StartFromButtonCorner;

void OnLeftButtonDown(LPARAM point);
void OnBoardButtonUp(int x, int y, bool bMiddle);
void OnRightButtonDown(LPARAM point);
