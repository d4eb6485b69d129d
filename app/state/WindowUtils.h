// Small routines shared by the main window's handlers: board geometry and rectangles.
#pragma once
#include <windows.h>

int ApplyBoardViewRotation(int index);
void InvalidateBoardSquare(int file, int rank);
// Square of a client point on the board view, -1 outside the board.
int BoardSquareAtPoint(int x, int y);
// The client rectangle of a square (rotation applied).
RECT GetBoardSquareRect(int file, int rank);

bool IsPointInRect(const RECT& rect, int x, int y);
void SetRectCorners(RECT& rect, int left, int top, int right, int bottom);
void SetRectFromSize(RECT& rect, int x, int y, int width, int height);
void ShrinkRectByOne(RECT& rect);

// The positions of the displayed game: the boards from the displayed board back to its root, the root included;
// 0 while no board is displayed.
unsigned CountDisplayedPositions();
