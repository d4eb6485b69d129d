// The pictures of the board: every figure and the empty square, 50 x 50, on a light and on a dark square.
// The pictures have their bitmap resource numbers, but what they look like is ours to choose, and the program
// has no picture files of its own to ship: so the figures are drawn once at start-up from simple GDI shapes
// (outline, fill and a few details) into memory bitmaps, which take the resources' place at the same sizes and
// are copied to the board unscaled, as the resources would be.
#pragma once
#include <windows.h>

#include <cstdint>

// Colours of the pictures (R,G,B): the squares, and the fills of the white and the black figures.
constexpr COLORREF kLightSquareColour = RGB(241, 211, 173);
constexpr COLORREF kDarkSquareColour = RGB(176, 90, 43);
constexpr COLORREF kWhiteFigureColour = RGB(252, 252, 246);
constexpr COLORREF kBlackFigureColour = RGB(28, 28, 34);

// Figure code to the index of its figure picture, filled at start (FillFigureBitmapIndex). The board itself is
// painted from the maps by figure code (PieceBitmapsLight, PieceBitmapsDark).
extern uint8_t FigureBitmapIndex[161];

// The picture of a figure code (0 the empty square; unknown codes give the empty square).
HBITMAP GetPieceBitmap(uint8_t figureCode, bool bDarkSquare);
// Draws a figure scaled into a rectangle of any size, transparent background (the set-up palette).
void DrawFigure(HDC dc, uint8_t figureCode, const RECT& rect);
