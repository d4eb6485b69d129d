// Field geometry against plain models over all squares, and tables of the line and reach tests.
#include <random>

#include "search/boardtests/FieldGeometry.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

int Kd(int a, int b) { return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)); }

std::set<int> ListSet(const TFieldList<23>& list) { return std::set<int>(list.Fields, list.Fields + list.Count); }

TEST(FieldGeometry, CommonNeighboursAreTheFieldsNextToBoth)
{
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            TFieldList<23> list;
            list.Count = 5;  // refilled, not appended to
            CollectCommonNeighbourFields((i8)a, (i8)b, list);
            std::set<int> plain;
            if (Kd(a, b) == 2)
                for (int s = 0; s < 64; ++s)
                    if (Kd(s, a) == 1 && Kd(s, b) == 1) plain.insert(s);
            EXPECT_EQ(ListSet(list), plain) << a << " " << b;
            EXPECT_EQ(list.Count, (int)plain.size()) << "no field twice: " << a << " " << b;
        }
}

TEST(FieldGeometry, PackedDistancesToAList)
{
    TFieldList<64> list;
    EXPECT_EQ(GetMinPackedDistance(3, 3, list), 127);
    EXPECT_EQ(GetMaxPackedDistance(3, 3, list), 255);
    list.AddUnique(63);
    list.AddUnique(MakeSquare(2, 1));
    EXPECT_EQ(GetMinPackedDistance(0, 0, list), 2 * 16 + 3);
    EXPECT_EQ(GetMaxPackedDistance(0, 0, list), 7 * 16 + 14);

    std::mt19937 random(4242);
    for (int round = 0; round < 200; ++round) {
        TFieldList<64> fields;
        const int n = 1 + (int)(random() % 10);
        for (int i = 0; i < n; ++i) fields.AddUnique((u8)(random() % 64));
        const int from = (int)(random() % 64);
        int lo = 1000, hi = -1;
        for (int i = 0; i < fields.Count; ++i) {
            const int s = fields.Fields[i];
            const int d = 16 * Kd(from, s) + std::abs(from % 8 - s % 8) + std::abs(from / 8 - s / 8);
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        EXPECT_EQ(GetMinPackedDistance((i8)(from % 8), (i8)(from / 8), fields), lo);
        EXPECT_EQ(GetMaxPackedDistance((i8)(from % 8), (i8)(from / 8), fields), hi);
    }
}

// The neighbourhood counts and the free room toward the black king over every square of sampled boards.
TEST(FieldGeometry, NeighbourhoodAndLineCountsMatchPlainScans)
{
    TPositionSampler sampler(5126, 16);
    for (int round = 0; round < 60; ++round) {
        const TChessboard b = PlainBoard(sampler.NextFen(true));
        const int kf = b.BlackKingFile, kr = b.BlackKingRank;
        for (int sq = 0; sq < 64; ++sq) {
            const int f = sq % 8, r = sq / 8;
            int black = 0;
            bool officer = false;
            for (int s = 0; s < 64; ++s)
                if (Kd(s, sq) == 1) {
                    black += IsBlackFigure(b.Fields[s]);
                    officer |= b.Fields[s] == BBISHOP || b.Fields[s] == BROOK || b.Fields[s] == BQUEEN || b.Fields[s] == BKNIGHT;
                }
            EXPECT_EQ(CountBlackFiguresAroundField(b, (u8)f, (u8)r), black);
            EXPECT_EQ(HasBlackOfficerNextToField(b, (u8)f, (u8)r), officer ? 1 : -1);
            const int sf = (kf > f) - (kf < f), sr = (kr > r) - (kr < r);
            int free = 0;
            if (sf || sr)
                for (int dir : {1, -1})
                    for (int k = 1;; ++k) {
                        const int x = f + dir * k * sf, y = r + dir * k * sr;
                        if (x < 0 || x > 7 || y < 0 || y > 7 || b.Fields[x + 8 * y] != EMPTY) break;
                        ++free;
                    }
            EXPECT_EQ(CountFreeFieldsOnBlackKingLine(b, (i8)sq), free) << sq;
        }
    }
}

TEST(FieldGeometry, LinesHeldByRooks)
{
    struct TCase {
        const char* Fen;
        int A, B;
        bool Held;
        const char* Why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R2R1R1K w - - 0 1", 0, 5, true, "a white rook between two white rooks"},
        {"4k3/8/8/8/8/8/8/R2r1R1K w - - 0 1", 0, 5, true, "one rook of the other colour"},
        {"4k3/8/8/8/8/8/8/Rq1r1R1K w - - 0 1", 0, 5, false, "two figures of the other colour"},
        {"4k3/8/8/8/8/8/8/R2B1R1K w - - 0 1", 0, 5, false, "a bishop on the line"},
        {"4k3/8/8/8/8/8/8/R2R1R1K w - - 0 1", 0, 13, false, "not on one file or rank"},
        {"R3k3/8/8/Q7/8/8/8/R6K w - - 0 1", 0, 56, true, "a queen on the file"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(IsLineHeldByRooksOnly(b, c.A % 8, c.A / 8, c.B % 8, c.B / 8), c.Held) << c.Why;
        if (b.Fields[c.A] != EMPTY && (b.Fields[c.A] & FC_COLOUR_MASK) == (b.Fields[c.B] & FC_COLOUR_MASK)) {
            EXPECT_EQ(IsLineHeldByRooksOnly(b, c.B % 8, c.B / 8, c.A % 8, c.A / 8), c.Held) << "reversed: " << c.Why;
        }
    }
}

TEST(FieldGeometry, RookAndBishopReach)
{
    // Rook a1; the black knight on e7 guards d5 and f5, the pawn on h4 only g3.
    const TChessboard b = PlainBoard("4k3/4n3/8/8/7p/8/8/R6K w - - 0 1");
    EXPECT_TRUE(CanWhiteRookReachField(b, 0, 0, 0, 1)) << "its own field";
    EXPECT_FALSE(CanWhiteRookReachField(b, 0, 3, 4, 1)) << "one move answers only the one-move question";
    EXPECT_TRUE(CanWhiteRookReachField(b, 0, 3, 4, 2)) << "d5 over the corner a5, which Black does not attack";
    EXPECT_TRUE(CanWhiteRookReachField(b, 0, 6, 0, 2)) << "along the first rank the corner is g1 itself";
    // Target e4: the corner a4 is guarded by the pawn on b5, the corner e1 by the knight on f3.
    const TChessboard guarded = PlainBoard("4k3/8/8/1p6/8/5n2/8/R6K w - - 0 1");
    EXPECT_FALSE(CanWhiteRookReachField(guarded, 0, 4, 3, 2));
    const TChessboard blocked = PlainBoard("4k3/8/8/8/8/8/P3p3/R6K w - - 0 1");
    EXPECT_FALSE(CanWhiteRookReachField(blocked, 0, 4, 3, 2)) << "a2 blocks the a-file, e2 the e-file";

    // Bishop c1; the pawn on e5 blocks b2-f6 and guards d4 and f4.
    const TChessboard d = PlainBoard("4k3/8/8/4p3/8/8/8/2B4K w - - 0 1");
    EXPECT_TRUE(CanWhiteBishopReachField(d, 2, 2, 0, 1));
    EXPECT_FALSE(CanWhiteBishopReachField(d, 2, 5, 5, 1));
    EXPECT_TRUE(CanWhiteBishopReachField(d, 2, 5, 5, 2)) << "f6 over g5";
    const TChessboard h6 = PlainBoard("4k3/8/7p/4p3/8/8/8/2B4K w - - 0 1");
    EXPECT_FALSE(CanWhiteBishopReachField(h6, 2, 5, 5, 2)) << "g5 is guarded by the pawn on h6";
}

// The one-move reach along a line holds when the figures between stay where they are: a white figure that
// cannot step off the line (a blocked pawn, a pinned knight), the white king, or a black pawn White can take.
// A white figure that could step aside, a defended black pawn or two figures answer no.
TEST(FieldGeometry, OneMoveReachOverALineWhoseFiguresStay)
{
    const struct { const char* Fen; int Figure; int File; int Rank; bool Reaches; const char* What; } kCases[] = {
        {"4k3/8/8/8/8/8/N7/R6K w - - 0 1", 0, 0, 3, false, "the knight on a2 could step off the a-file"},
        {"4k3/8/8/8/8/p7/P7/R6K w - - 0 1", 0, 0, 2, true, "the pawn on a2 has no move off the a-file"},
        {"4k3/8/8/8/8/pn6/P7/R6K w - - 0 1", 0, 0, 2, false, "the pawn on a2 can take on b3"},
        {"4k3/8/8/8/8/8/K7/R7 w - - 0 1", 0, 0, 3, true, "the white king on the line does not count"},
        {"4k3/8/8/8/8/p7/8/R6K w - - 0 1", 0, 0, 3, true, "the pawn on a3 falls to the rook"},
        {"4k3/8/8/8/1p6/p7/8/R6K w - - 0 1", 0, 0, 3, false, "the pawn on a3 is defended from b4"},
        {"4k3/8/8/8/8/p7/N7/R6K w - - 0 1", 0, 0, 3, false, "two figures on the line"},
        {"4k3/8/8/8/8/8/1N6/2B4K w - - 0 1", 2, 0, 2, false, "the knight on b2 could leave the diagonal to a3"},
        {"1r2k3/8/8/8/8/8/1N6/1KB5 w - - 0 1", 2, 0, 2, true, "the knight on b2 is pinned to its king on b1"},
    };
    for (const auto& c : kCases) {
        const TChessboard b = PlainBoard(c.Fen);
        const bool rook = b.Fields[c.Figure] == WROOK;
        const bool reaches = rook ? CanWhiteRookReachField(b, (i8)c.Figure, (u8)c.File, (i8)c.Rank, 1)
                                  : CanWhiteBishopReachField(b, (i8)c.Figure, (i8)c.File, (i8)c.Rank, 1);
        EXPECT_EQ(reaches, c.Reaches) << c.What;
    }
}

TEST(FieldGeometry, KingRoutesOverCommonNeighbours)
{
    // Black king h8, pawn g6 guards f5 and h5; the white king walks a path toward e5.
    const TChessboard b = PlainBoard("7k/8/6p1/8/8/8/8/K7 w - - 0 1");
    const u8 path[] = {(u8)MakeSquare(6, 3), (u8)MakeSquare(6, 2)};  // g4, g3
    EXPECT_FALSE(DoesFieldPathApproachField(b, path, 0, (i8)MakeSquare(4, 4))) << "an empty path";
    EXPECT_TRUE(DoesFieldPathApproachField(b, path, 2, (i8)MakeSquare(4, 4))) << "g4 to e5 over f4 or f5: f4 is safe";
    const u8 last[] = {(u8)MakeSquare(6, 3)};
    EXPECT_FALSE(DoesFieldPathApproachField(b, last, 1, (i8)MakeSquare(4, 4))) << "the last field is not asked at distance 2";
    EXPECT_TRUE(DoesFieldPathApproachField(b, last, 1, (i8)MakeSquare(5, 4))) << "next to the target";

    u8 counter = 0;
    CountIfNoSafeCommonNeighbour(b, &counter, 6, 3, 4, 4);
    EXPECT_EQ(counter, 0) << "f4 is free and safe";
    // Every common neighbour of g4 and g6 (f5, g5, h5) is either guarded by the pawn or taken by White.
    const TChessboard w = PlainBoard("7k/8/6p1/6P1/8/8/8/K7 w - - 0 1");
    CountIfNoSafeCommonNeighbour(w, &counter, 6, 3, 6, 5);
    EXPECT_EQ(counter, 1);
}

} // namespace
