/*
 * Converts between board squares and client pixels for a board of 50-pixel squares whose bottom
 * edge lies at y = 430, and computes rectangles. Both directions go through
 * ApplyBoardViewRotation, which is its own inverse, so square rectangles and hit tests agree on a
 * rotated board. Unrotated, rank 0 is the bottom row.
 */
#include "app/state/WindowUtils.h"

#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "app/model/BoardViewFacts.h"

namespace {
constexpr int kSquareSize = 50;
constexpr int kBoardBottom = 430;
}  // namespace

int ApplyBoardViewRotation(int index) { return BoardViewRotated ? 7 - index : index; }

// File 4, rank 3 gives left 200, top 230, right 250, bottom 280; on a rotated view it takes the
// place of file 3, rank 4.
RECT GetBoardSquareRect(int file, int rank)
{
    const int shownFile = ApplyBoardViewRotation(file);
    const int shownRank = ApplyBoardViewRotation(rank);
    RECT rect{};
    rect.left = kSquareSize * shownFile;
    rect.right = rect.left + kSquareSize;
    rect.top = kBoardBottom - kSquareSize - kSquareSize * shownRank;
    rect.bottom = rect.top + kSquareSize;
    return rect;
}

void InvalidateBoardSquare(int file, int rank)
{
    if (!MainWindow) return;
    const RECT rect = GetBoardSquareRect(file, rank);
    InvalidateRect(MainWindow, &rect, FALSE);
}

int BoardSquareAtPoint(int x, int y)
{
    // y = 30 would divide to rank 8, so the rows start at 31; x = 400 is let in and clamped to
    // file 7 below.
    if (y < 31 || y > kBoardBottom || x < 0 || x > 8 * kSquareSize) return -1;
    int file = x / kSquareSize;
    int rank = (kBoardBottom - y) / kSquareSize;
    if (file > 7) file = 7;
    if (rank > 7) rank = 7;
    return ApplyBoardViewRotation(file) + 8 * ApplyBoardViewRotation(rank);
}

bool IsPointInRect(const RECT& rect, int x, int y)
{
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

void SetRectCorners(RECT& rect, int left, int top, int right, int bottom)
{
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
}

// Right and bottom are the last pixels inside, as IsPointInRect counts them: x 10 with width 20
// gives right 29.
void SetRectFromSize(RECT& rect, int x, int y, int width, int height)
{
    rect.left = x;
    rect.top = y;
    rect.right = width > 0 ? x + width - 1 : x;
    rect.bottom = height > 0 ? y + height - 1 : y;
}

void ShrinkRectByOne(RECT& rect)
{
    if (rect.right - rect.left > 1) {
        ++rect.left;
        --rect.right;
    }
    if (rect.bottom - rect.top > 1) {
        ++rect.top;
        --rect.bottom;
    }
}

unsigned CountDisplayedPositions() { return CountBoardsToRoot(DisplayedChessboard); }
