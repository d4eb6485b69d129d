// The figure-picture index table and the count of the boards of a displayed game.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "app/model/BoardViewFacts.h"
#include "core/Chessboard.h"

namespace {

TEST(FigureBitmapIndex, EveryFigureHasItsPictureAndEveryOtherCodeTheFirst)
{
    uint8_t table[kFigureBitmapIndexSize];
    // The filler 99 is no valid index, so an entry that FillFigureBitmapIndex leaves unwritten
    // fails one of the two checks below instead of passing as a chance 0.
    std::fill(std::begin(table), std::end(table), (uint8_t)99);
    FillFigureBitmapIndex(table);
    const struct {
        uint8_t code;
        uint8_t index;
    } cases[] = {{WPAWN, 0}, {WKNIGHT, 1}, {WBISHOP, 2}, {WROOK, 3}, {WQUEEN, 4}, {WKING, 5},
                 {BPAWN, 6}, {BKNIGHT, 7}, {BBISHOP, 8}, {BROOK, 9}, {BQUEEN, 10}, {BKING, 11}, {160, 6}};
    for (const auto& c : cases) EXPECT_EQ(table[c.code], c.index) << "code " << (int)c.code;
    int others = 0;
    // Codes listed in cases, 160 among them, are skipped here because their index may be nonzero.
    // Index 0 is also WPAWN's, so a 0 alone does not tell a white pawn from no figure.
    for (size_t code = 0; code < kFigureBitmapIndexSize; ++code) {
        bool named = false;
        for (const auto& c : cases) named = named || c.code == code;
        if (!named) others += table[code] != 0;
    }
    EXPECT_EQ(others, 0) << "every code that names no figure gives index 0";
}

TEST(CountBoardsToRoot, CountsTheShownBoardAndEachBoardBeforeIt)
{
    EXPECT_EQ(CountBoardsToRoot(nullptr), 0u);
    TChessboard start{}, afterOne{}, afterTwo{};
    EXPECT_EQ(CountBoardsToRoot(&start), 1u) << "the start position alone";
    // Only Parent links the boards: afterTwo, afterOne and start make 3, and the count ends at
    // start, whose Parent is never set here.
    afterOne.Parent = &start;
    afterTwo.Parent = &afterOne;
    EXPECT_EQ(CountBoardsToRoot(&afterTwo), 3u);
}

}  // namespace
