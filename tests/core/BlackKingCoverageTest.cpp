// The count of the black king's uncovered neighbours is taken from square sets: on seeded random boards it
// must give the count and the two shape flags that the plain rule gives square by square (the white king,
// pawns and the tracked rooks, bishops and knights cover; lines are blocked by any figure; a black figure's
// square is no free neighbour).
#include <gtest/gtest.h>

#include <random>

#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"

namespace {

bool IsLineOpen(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    for (int x = fa + sf, y = ra + sr; x != fb || y != rb; x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

bool IsCoveredByRule(const TChessboard& b, int x, int y)
{
    if (KingDistance(x, y, b.WhiteKingFile, b.WhiteKingRank) <= 1) return true;
    if (y >= 1 && x > 0 && b.Fields[MakeSquare(x - 1, y - 1)] == WPAWN) return true;
    if (y >= 1 && x < 7 && b.Fields[MakeSquare(x + 1, y - 1)] == WPAWN) return true;
    for (int i = 0; i < b.WhiteKnights && i < 2; ++i) {
        const int s = b.WhiteKnightFields[i];
        if (AbsInt(SquareFile(s) - x) * AbsInt(SquareRank(s) - y) == 2) return true;
    }
    for (int i = 0; i < b.WhiteRooks && i < 2; ++i) {
        const int sf = SquareFile(b.WhiteRookFields[i]), sr = SquareRank(b.WhiteRookFields[i]);
        if ((sf == x) != (sr == y) && IsLineOpen(b, sf, sr, x, y)) return true;
    }
    for (int i = 0; i < b.WhiteBishops && i < 2; ++i) {
        const int sf = SquareFile(b.WhiteBishopFields[i]), sr = SquareRank(b.WhiteBishopFields[i]);
        if (sf != x && AbsInt(sf - x) == AbsInt(sr - y) && IsLineOpen(b, sf, sr, x, y)) return true;
    }
    return false;
}

struct TCoverage {
    u8 Count, TwoOnDiagonal, ThreeOnOneRank;
};

TCoverage CountByRule(const TChessboard& b)
{
    int found[8][2];
    u8 n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = b.BlackKingFile + df, y = b.BlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(x, y) || IsBlackFigure(b.Fields[MakeSquare(x, y)]) || IsCoveredByRule(b, x, y))
                continue;
            found[n][0] = x, found[n][1] = y;
            ++n;
        }
    TCoverage c{n, 0, 0};
    if (n == 2) {
        const int dx = found[0][0] - found[1][0], dy = found[0][1] - found[1][1];
        c.TwoOnDiagonal = dx != 0 && AbsInt(dx) == AbsInt(dy);
    }
    if (n == 3) c.ThreeOnOneRank = found[0][1] == found[1][1] && found[1][1] == found[2][1] && found[0][1] != b.BlackKingRank;
    return c;
}

TEST(BlackKingCoverage, SetCountEqualsTheSquareRule)
{
    std::mt19937 random(4411);
    const u8 white[] = {WPAWN, WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN};
    const u8 black[] = {BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    int counts[9] = {}, diagonals = 0, ranks = 0, tested = 0;
    for (int i = 0; i < 200000; ++i) {
        TChessboard b;
        b.InitEmpty(false);
        const int bk = (int)(random() % 64);
        int wk;
        do wk = (int)(random() % 64);
        while (wk == bk);
        b.Fields[bk] = BKING;
        b.Fields[wk] = WKING;
        const int men = (int)(random() % 7);
        for (int m = 0; m < men; ++m) {
            const int sq = (int)(random() % 64);
            if (b.Fields[sq] != EMPTY) continue;
            const bool isWhite = random() % 2 == 0;
            const u8 code = isWhite ? white[random() % 6] : black[random() % 5];
            if ((code & 31) == FT_PAWN && (sq < 8 || sq >= 56)) continue;
            b.Fields[sq] = code;
        }
        // The count is asked only of boards whose white figures are tracked.
        if (!b.RecomputeFromSquares(true) || !b.FigureFieldsValid) continue;
        ++tested;
        const TCoverage rule = CountByRule(b);
        u8 two = 7, three = 7;
        ASSERT_EQ(b.CountBlackKingUncoveredNeighbourFields(&two, &three), rule.Count) << "board " << i;
        if (rule.Count == 2) ASSERT_EQ(two, rule.TwoOnDiagonal) << "board " << i;
        if (rule.Count == 3) ASSERT_EQ(three, rule.ThreeOnOneRank) << "board " << i;
        ++counts[rule.Count];
        diagonals += rule.Count == 2 && rule.TwoOnDiagonal;
        ranks += rule.Count == 3 && rule.ThreeOnOneRank;
    }
    // The sample reaches every count and both shapes.
    EXPECT_GT(tested, 100000);
    for (int n = 0; n <= 8; ++n) EXPECT_GT(counts[n], 0) << n;
    EXPECT_GT(diagonals, 0);
    EXPECT_GT(ranks, 0);
}

} // namespace
