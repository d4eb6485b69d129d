// White's captures by figure and White's moves onto a square, against the legal moves found by play.
#include "core/MoveWriter.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "tests/search/PredicateTestSupport.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

bool IsCastling(const TChessboard& b, const TMove& m)
{
    return b.Fields[m.From] == WKING && AbsInt(SquareFile(m.To) - SquareFile(m.From)) == 2;
}

TEST(WhiteCapturesTest, MovesToFieldMatchLegalMovesOnRandomPositions)
{
    TPositionSampler sampler(404);
    int compared = 0;
    for (int n = 0; n < 600; ++n) {
        auto position = Position(sampler.NextFen(true, true));  // in check too
        TChessboard& b = position->Root();
        const std::vector<TMove> legal = ListLegalMoves(b);
        for (int t = 0; t < 64; ++t) {
            if (IsWhiteFigure(b.Fields[t]) || b.Fields[t] == BKING) continue;
            std::vector<TMove> expected;
            for (const TMove& m : legal)
                if (m.To == t && !IsCastling(b, m)) expected.push_back(m);
            TMove out[64];
            const u8 count = CollectWhiteLegalMovesToField(b, t, out);
            ASSERT_TRUE(SameMoveSet(std::vector<TMove>(out, out + count), expected))
                << FieldsText(b) << " target " << SquareName(t) << ": " << MovesText(std::vector<TMove>(out, out + count))
                << "/ " << MovesText(expected);
            // Without the legality tests every legal move is still there.
            const u8 loose = CollectWhiteFigureLegalTargets(b, t, out);
            std::vector<TMove> looseMoves(out, out + loose);
            for (const TMove& m : expected) {
                bool found = false;
                for (const TMove& x : looseMoves) found |= MoveWriter::SameMove(x, m);
                ASSERT_TRUE(found) << FieldsText(b) << " target " << SquareName(t) << " " << LongAlgebraic(m);
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(WhiteCapturesTest, CapturesMatchLegalCapturesOnRandomPositions)
{
    TPositionSampler sampler(505);
    for (int n = 0; n < 600; ++n) {
        auto position = Position(sampler.NextFen(true, true));
        TChessboard& b = position->Root();
        std::vector<TMove> expected;
        for (const TMove& m : ListLegalMoves(b))
            if (IsBlackFigure(b.Fields[m.To])) expected.push_back(m);
        std::vector<TMove> generated;
        for (int sq = 0; sq < 64; ++sq) {
            TMove out[64];
            const u8 count = GenerateWhiteFigureCaptures(b, sq, out);
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(IsBlackFigure(b.Fields[out[i].To])) << FieldsText(b) << " " << LongAlgebraic(out[i]);
                generated.push_back(out[i]);
            }
        }
        // Pseudo-legal captures: the legal ones among them are exactly the legal captures.
        TMove buffer[MaxMovesPerPosition];
        std::copy(generated.begin(), generated.end(), buffer);
        const u8 legal = KeepLegalWhiteMoves(b, buffer, (int)generated.size());
        ASSERT_TRUE(SameMoveSet(std::vector<TMove>(buffer, buffer + legal), expected))
            << FieldsText(b) << ": " << MovesText(std::vector<TMove>(buffer, buffer + legal)) << "/ " << MovesText(expected);
    }
}

TEST(WhiteCapturesTest, HandPositions)
{
    TMove out[64];
    // Queen: the rook-line capture comes first.
    auto queen = Position("7k/8/3r4/8/1n6/8/3Q4/K7 w - - 0 1");
    ASSERT_EQ(GenerateWhiteFigureCaptures(queen->Root(), Sq("d2"), out), 2);
    EXPECT_EQ(out[0].To, Sq("d6"));
    EXPECT_EQ(out[1].To, Sq("b4"));
    // A pawn on the seventh rank with two black figures to take: eight captures, left first.
    auto pawn = Position("1r1n3k/2P5/8/8/8/8/8/K7 w - - 0 1");
    ASSERT_EQ(GenerateWhiteFigureCaptures(pawn->Root(), Sq("c7"), out), 8);
    EXPECT_EQ(out[0].To, Sq("b8"));
    EXPECT_EQ(out[0].PromotionType(), FT_QUEEN);
    EXPECT_EQ(out[3].PromotionType(), FT_KNIGHT);
    EXPECT_EQ(out[4].To, Sq("d8"));
    // A pawn beside a black pawn that just double-stepped to its left and a black figure to its right: the
    // left side (en passant) is written before the right side (the capture).
    auto sides = Position("7k/8/5n2/3pP3/8/8/8/K7 w - d6 0 1");
    ASSERT_EQ(GenerateWhiteFigureCaptures(sides->Root(), Sq("e5"), out), 2);
    EXPECT_EQ(out[0].To, Sq("d6"));
    EXPECT_EQ(out[1].To, Sq("f6"));
    // En passant after the double step, with the pin rule applied with the black pawn lifted.
    auto ep = Position("7k/8/8/3Pp3/8/8/8/K7 w - e6 0 1");
    u8 n = CollectWhiteLegalMovesToField(ep->Root(), Sq("e6"), out);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0].From, Sq("d5"));
    auto epPinned = Position("7k/8/8/K2Pp2r/8/8/8/8 w - e6 0 1");
    EXPECT_EQ(CollectWhiteLegalMovesToField(epPinned->Root(), Sq("e6"), out), 0);
    EXPECT_EQ(CollectWhiteFigureLegalTargets(epPinned->Root(), Sq("e6"), out), 1);
    // Double check with the king next to an attacked square: only the loose collector writes the step.
    auto twice = Position("7k/8/8/8/8/5n2/8/r3K3 w - - 0 1");
    EXPECT_EQ(CollectWhiteLegalMovesToField(twice->Root(), Sq("d2"), out), 0);
    EXPECT_EQ(CollectWhiteFigureLegalTargets(twice->Root(), Sq("d2"), out), 1);
    // King steps onto attacked squares are still generated (pseudo-legal).
    auto steps = Position("7k/8/8/8/8/8/r7/4K3 w - - 0 1");
    EXPECT_EQ(steps->Root().GenerateWhiteKingMoves(4, 0, out), 5);
}

} // namespace
