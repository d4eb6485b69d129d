// The last move of a white figure's list, found without listing the others, is the list's last move: on
// seeded boards from sparse to crowded, for every white figure on them, whatever the check.
#include <gtest/gtest.h>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "tests/core/SeededBoards.h"

namespace {

TEST(WhiteLastMove, EqualsTheLastMoveOfTheFigureList)
{
    TSeededRandom next(8831);
    int boards = 0, figures = 0, without = 0;
    int byType[FT_TYPE_MASK + 1] = {};
    for (int round = 0; round < 40000 && boards < 6000; ++round) {
        TChessboard b;
        b.InitEmpty(false);
        if (!PlaceSeededKings(b, next)) continue;
        // From a few men to a crowded board, so that rays end at the edge, at a white or at a black figure.
        const int men = 1 + (int)next(30);
        PlaceSeededMen(b, next, men);
        if (!b.RecomputeFromSquares(true)) continue;
        ++boards;
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsWhiteFigure(b.Fields[sq])) continue;
            ++figures;
            ++byType[FigureType(b.Fields[sq])];
            TMove moves[MaxMovesOfOneFigure];
            const u8 n = b.GenerateWhiteFigureMoves(sq, moves);
            TMove last{};
            const bool found = FindLastWhiteFigureMove(b, sq, OccupiedSquares(b.Fields), last);
            ASSERT_EQ(found, n > 0) << "square " << sq << ", round " << round;
            if (!found) {
                ++without;
                continue;
            }
            EXPECT_EQ(last.From, moves[n - 1].From) << "square " << sq << ", round " << round;
            EXPECT_EQ(last.To, moves[n - 1].To) << "square " << sq << ", round " << round;
            EXPECT_EQ(last.Promotion, moves[n - 1].Promotion) << "square " << sq << ", round " << round;
            EXPECT_EQ(last.SortKey, 0) << "square " << sq << ", round " << round;
        }
    }
    EXPECT_GT(boards, 5000);
    EXPECT_GT(without, 500);
    for (const u8 type : {FT_PAWN, FT_KNIGHT, FT_BISHOP, FT_ROOK, FT_QUEEN, FT_KING}) EXPECT_GT(byType[type], 3000) << (int)type;
    EXPECT_GT(figures, 30000);
}

// An empty square or a black figure has no white list.
TEST(WhiteLastMove, NoneOffAWhiteFigure)
{
    TChessboard b;
    b.InitEmpty(false);
    b.Fields[4] = WKING;
    b.Fields[60] = BKING;
    b.Fields[27] = BROOK;
    ASSERT_TRUE(b.RecomputeFromSquares(true));
    TMove last{};
    EXPECT_FALSE(FindLastWhiteFigureMove(b, 27, OccupiedSquares(b.Fields), last));
    EXPECT_FALSE(FindLastWhiteFigureMove(b, 28, OccupiedSquares(b.Fields), last));
    EXPECT_TRUE(FindLastWhiteFigureMove(b, 4, OccupiedSquares(b.Fields), last));
}

} // namespace
