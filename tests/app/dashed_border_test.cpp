// The dashed frame of position-setting mode: its two walks and the corner lines share the border between
// them, each border position drawn once, and the walks end at the top-left corner.
#include <gtest/gtest.h>

#include "app/model/DashedBorder.h"

TEST(DashedBorder, TwoWalksAndTheCornerLinesCoverTheBorderOnce)
{
    const struct {
        int left, top, right, bottom, d;
    } cases[] = {
        {0, 30, 400, 430, 16},  // the board: a perimeter of 1,600
        {0, 0, 9, 5, 4},        // a last dash cut short at the corner
        {10, 20, 41, 33, 5},
        {435, 130, 625, 467, 17},
    };
    for (const auto& c : cases) {
        const int perimeter = 2 * ((c.right - c.left) + (c.bottom - c.top));
        const auto first = DashedBorderPixels(c.left, c.top, c.right, c.bottom, c.d, c.d / 2);
        const auto second = DashedBorderPixels(c.left, c.top, c.right, c.bottom, c.d, c.d / 2 + c.d);
        // Each border position is two pixels, one per parallel line.
        EXPECT_EQ((int)(first.size() + second.size()) / 2 + c.d / 2, perimeter) << c.right - c.left << " x " << c.bottom - c.top;
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front(), (TBorderPixel{c.left + c.d / 2, c.top}));
    }
}

TEST(DashedBorder, TheWalkStopsAtTheTopLeftCorner)
{
    // 9 x 5, dashes of 4 from 2: the dashes 2-5, 10-13, 18-21 and 26-27 of the 28 positions; the last one
    // ends on the left edge at the corner and does not go on along the top edge.
    const auto pixels = DashedBorderPixels(0, 0, 9, 5, 4, 2);
    ASSERT_EQ(pixels.size(), 28u);
    EXPECT_EQ(pixels[25], (TBorderPixel{0, 0}));  // the outer line of the last dash ends at the corner
    EXPECT_EQ(pixels.back(), (TBorderPixel{1, 0}));
}

TEST(DashedBorder, DashLengthFitsThePerimeter)
{
    const struct {
        int perimeter, d;
    } cases[] = {{1600, 16}, {1601, 16}, {1605, 15}, {1598, 17}, {1603, 16}};
    for (const auto& c : cases) EXPECT_EQ(DashLengthForPerimeter(c.perimeter), c.d) << c.perimeter;
}
