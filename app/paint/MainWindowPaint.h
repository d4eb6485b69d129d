// Painting of the main window: one fixed layout in client pixels (title bar, board with its strips, the
// right-hand column, the tool row and the bottom bar). Every clickable element is a rectangle that the
// painting publishes for the mouse handling.
#pragma once
#include <windows.h>

#include <string>

#include "app/state/MenuState.h"

void OnPaint(HWND window);
// The rectangle of a control with a tool-tip as the last paint placed it (empty for the remaining-moves check
// box, whose tool-tip covers its own client area).
RECT GetControlRect(TControlToolTipId id);
// Set when the title text is taller than the layout expects (display scaling).
extern bool DisplayScalingDetected;
// Draws the figure pictures; true when every one was made.
bool LoadBoardBitmaps();

// Rectangles of the clickable elements, recomputed by every paint.
extern RECT PrevProblemRect, NextProblemRect, StipulationArrowsRect, DescriptionRect;
extern RECT StartButtonRect, MoveBackRect, RedoMoveRect, AddTagRect, OptionsRect, ThreadsIconRect, SaveRect;
extern RECT HandToolRect, ProgressPanelRect, RegisterCountRect;
// The watched-thread selector, laid out while the current problem is solved on several threads (else empty).
extern RECT PeekThreadRect;
// The links of the description line as last painted (at most five) and their addresses.
extern RECT DescriptionLinkRects[5];
extern std::string DescriptionLinkUrls[5];

// Helpers shared by the painting files.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
void DrawWhiteRectangle(HDC dc, const RECT& rect);
void DrawDashedFrame(HDC dc, const RECT& rect);
void DrawDashedBorder(HDC dc, const RECT& rect, int dashLength, int startOffset);
// Text in a rectangle with the given format, transparent, in the colour; the font stays as selected.
void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF colour);
