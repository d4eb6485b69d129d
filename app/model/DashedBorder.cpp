/*
 * Treats the rectangle's border as one clockwise walk of perimeter steps, cuts it into pieces of
 * equal length and maps the steps of every odd piece to pixels. DashLengthForPerimeter supplies a
 * length that fits the walk closely.
 */
#include "app/model/DashedBorder.h"

std::vector<TBorderPixel> DashedBorderPixels(int left, int top, int right, int bottom, int dashLength, int startOffset)
{
    std::vector<TBorderPixel> pixels;
    const int width = right - left, height = bottom - top;
    const int perimeter = 2 * (width + height);
    if (width <= 0 || height <= 0 || dashLength <= 0 || startOffset < 0) return pixels;
    // Each edge's length is taken off s until the remainder falls on an edge. Corners belong to
    // two edges: with a 10 wide rectangle at 0,0, steps 9 and 10 both give pixel (9, 0), so the
    // list can hold duplicates.
    auto pointAt = [&](int s, int inset) -> TBorderPixel {
        if (s < width) return TBorderPixel{left + s, top + inset};
        s -= width;
        if (s < height) return TBorderPixel{right - 1 - inset, top + s};
        s -= height;
        if (s < width) return TBorderPixel{right - 1 - s, bottom - 1 - inset};
        s -= width;
        return TBorderPixel{left + inset, bottom - 1 - s};
    };
    // The walk stops at the top-left corner: the stretch before the offset belongs to the frame's other colour.
    for (int start = startOffset, piece = 1; start < perimeter; start += dashLength, ++piece) {
        if (piece % 2 == 0) continue;
        for (int inset = 0; inset < 2; ++inset)
            for (int s = start; s < start + dashLength && s < perimeter; ++s) pixels.push_back(pointAt(s, inset));
    }
    return pixels;
}

int DashLengthForPerimeter(int perimeter)
{
    // A remainder of 0 or 1 counts as a fit, with 16 tried first: 90 gives 15, 68 gives 17, and 66
    // fits none and falls back to 16.
    if (perimeter % 16 <= 1) return 16;
    if (perimeter % 15 <= 1) return 15;
    if (perimeter % 17 <= 1) return 17;
    return 16;
}
