// The dashed frame of position-setting mode as pixels: which pixels of a rectangle's border one colour's dashes
// cover. Portable: the window sets the pixels in its pen's colour.
#pragma once
#include <vector>

struct TBorderPixel {
    int X = 0, Y = 0;
    bool operator==(const TBorderPixel&) const = default;
};

// The walk around the rectangle (left, top)-(right, bottom), right and bottom outside it, that draws every
// second piece of dashLength pixels from startOffset on: clockwise, the top edge from left + startOffset, the
// right edge down, the bottom edge leftwards, the left edge up, ending at the top-left corner. A piece that
// does not fit at the end of an edge goes on round the corner. The odd pieces (counted from 1) are drawn as
// two parallel lines inside the rectangle: rows top and top + 1, columns right - 1 and right - 2, rows
// bottom - 1 and bottom - 2, columns left and left + 1.
std::vector<TBorderPixel> DashedBorderPixels(int left, int top, int right, int bottom, int dashLength, int startOffset);

// The dash length of a frame of that perimeter: 16, or 15 or 17 when they divide the perimeter more closely.
int DashLengthForPerimeter(int perimeter);
