// Right of the board and along the bottom: the help box of position-setting mode, the progress panel's
// place, the tool row and the count of the temporary register.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

void PaintRightPanelBackground(HDC dc, bool bSettingMode, bool bSolving);
void PaintProgressPanelPlace(HDC dc, const TChessboard& board);
// Paints the progress panel at once through the main window's device context (GUI thread only), with the moves
// box right of the board; a null board shows the status text.
void PaintProgressPanelNow(const TChessboard* board);
void PaintToolRow(HDC dc, const TChessboard& board, bool bSolving);
// The count of the displayed problem's temporary register at the bottom left, drawn when bShown (its place is
// cleared in any case).
void PaintRegisterCount(HDC dc, const TChessboard* board, bool bShown);
