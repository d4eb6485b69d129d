// The mouse on the main window's board, palette and the buttons around the board: a press picks up a
// figure (or a palette figure), the release makes the move or the edit, and the right button empties a
// square in position-setting mode or steps ten moves back and forth. GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/model/VariantIcons.h"
// The drag and the variants-icon selection that these handlers set: app/state/ControlState.h.
#include "app/state/ControlState.h"

// WM_MOUSEMOVE while a figure is dragged: the square under the pointer becomes the drag target, the move to it
// is tested, and only the squares whose frames change are repainted.
void TrackDragOnMouseMove(int x, int y);

// The half-move index of a cell of the moves panel.
int16_t MovesPanelPointToPly(int x, int y);
// The half-move index of a cell (row from the top of the panel, column 0 White's, 1 Black's).
int16_t MovesPanelCellToPly(int row, int column);
// True when the point lies on a variants icon of the moves panel; `variants` gets the variants through it.
bool FindVariantsThroughMovesPanelCell(int x, int y, TVariantSet& variants);

void OnLeftButtonDown(LPARAM point);
void OnBoardButtonUp(int x, int y, bool bMiddle);
void OnRightButtonDown(LPARAM point);
