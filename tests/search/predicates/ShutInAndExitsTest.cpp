// Shut-in white figures, blocked black pawns, queen danger, pins of white sliders and the exits of
// black rooks and queens, on the positions that show their rules.
#include "search/boardfacts/HeavyFigureExits.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(CountShutInWhiteFigures, Branches)
{
    // The knight a1 jumps only to b3 and c2, white pawns blocked by black pawns.
    TFenBoard knight("7k/8/8/8/1p6/1Pp5/2P5/N6K w - -");
    EXPECT_EQ(CountShutInWhiteFigures(*knight), 1);
    // One of those pawns can take (d3 holds a black figure): the knight is not shut in.
    TFenBoard free("7k/8/8/8/1p6/1Ppn4/2P5/N6K w - -");
    EXPECT_EQ(CountShutInWhiteFigures(*free), 0);
    // A bishop in a pocket behind stuck pawns; and one with an open diagonal.
    TFenBoard bishop("7k/8/8/8/8/1p6/1P6/B6K w - -");
    EXPECT_EQ(CountShutInWhiteFigures(*bishop), 1);
    TFenBoard open("6k1/8/8/8/8/8/1B6/7K w - -");
    EXPECT_EQ(CountShutInWhiteFigures(*open), 0);
    TFenBoard queen("7k/8/8/8/8/1p6/1P6/Q6K w - -");
    EXPECT_EQ(CountShutInWhiteFigures(*queen), 0);   // queens never count
}

TEST(HasProtectedBlockedBlackPawnOnSecondRank, Branches)
{
    TFenBoard held("7k/8/8/8/8/p7/1p6/1R5K w - -");
    EXPECT_TRUE(HasProtectedBlockedBlackPawnOnSecondRank(*held));
    // The a3 pawn pinned along the a-file against the king on a7... it could still take? no: the
    // pin runs along the file and the capture leaves it.
    TFenBoard pinned("8/k7/8/8/8/p7/1p6/RR5K w - -");
    EXPECT_FALSE(HasProtectedBlockedBlackPawnOnSecondRank(*pinned));
    TFenBoard noProtector("7k/8/8/8/8/8/1p6/1R5K w - -");
    EXPECT_FALSE(HasProtectedBlockedBlackPawnOnSecondRank(*noProtector));
    // Pawns carrying the blocked mark still capture: either one, as the pawn or as its protector, counts.
    for (int marked : {16, 9}) {
        TFenBoard mark("7k/8/8/8/8/p7/1p6/1R5K w - -");
        mark->Fields[marked] = 0xA2;
        EXPECT_TRUE(HasProtectedBlockedBlackPawnOnSecondRank(*mark)) << "marked pawn on " << marked;
    }
}

TEST(IsWhiteQueenEndangered, Branches)
{
    u8 flag = 9;
    // Unattacked queen with White in check: 0.
    TFenBoard check("4r2k/8/8/8/8/8/Q7/4K3 w - -");
    EXPECT_EQ(IsWhiteQueenEndangered(*check, flag), 0);
    EXPECT_EQ(flag, 0);
    // Attacked (by the knight c1) in double check: 1.
    TFenBoard twice("4r2k/8/8/8/1b6/8/Q7/2n1K3 w - -");
    ASSERT_EQ(twice->WhiteKingChecker, DoubleCheck);
    EXPECT_EQ(IsWhiteQueenEndangered(*twice, flag), 1);
    // Attacked in the corner, both its squares b1 and c1 taken by black figures: endangered.
    TFenBoard trapped("7k/8/8/8/8/nn2b3/PP6/Q2K4 w - -");
    EXPECT_EQ(IsWhiteQueenEndangered(*trapped, flag), 1);
    TFenBoard safe("7k/8/8/8/Q6r/8/8/4K3 w - -");   // attacked along the rank but free to go
    EXPECT_EQ(IsWhiteQueenEndangered(*safe, flag), 0);
}

TEST(FindBlackFigurePinnedByWhiteFigure, Branches)
{
    TFenBoard bishop("4k3/8/4b3/8/8/8/8/4R1K1 w - -");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*bishop, Sq("e1")), Sq("e6"));
    TFenBoard rook("4k3/8/4r3/8/8/8/8/4R1K1 w - -");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*rook, Sq("e1")), 0);
    TFenBoard two("4k3/4n3/4b3/8/8/8/8/4R1K1 w - -");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*two, Sq("e1")), 0);
    TFenBoard offLine("4k3/8/4b3/8/8/8/8/3R2K1 w - -");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*offLine, Sq("d1")), 0);
    TFenBoard knightOnDiagonal("7k/8/5n2/8/8/8/8/B5K1 w - -");   // g7 empty between the knight and the king
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*knightOnDiagonal, Sq("a1")), Sq("f6"));
    TFenBoard knightPinned("7k/6n1/8/8/8/8/8/B5K1 w - -");
    EXPECT_EQ(FindBlackFigurePinnedByWhiteFigure(*knightPinned, Sq("a1")), Sq("g7"));
}

TEST(HeavyFigureExits, Branches)
{
    // Every neighbour holds a black figure: no way out.
    TFenBoard queen("7k/8/8/2ppp3/2pqp3/2ppp3/8/K7 b - -");
    EXPECT_EQ(CountBlackQueenEscapeRoutes(*queen, Sq("d4")), 0);
    TFenBoard rook("7k/8/8/3p4/2prp3/3p4/8/K7 b - -");
    EXPECT_EQ(CountBlackRookEscapeRoutes(*rook, Sq("d4")), 0);
    // Next to an undefended white rook: that direction counts at once.
    TFenBoard capture("7k/8/8/3p4/2prR3/3p4/8/K7 b - -");
    EXPECT_EQ(CountBlackRookEscapeRoutes(*capture, Sq("d4")), 1);
    // An open queen has all eight directions.
    TFenBoard open("7k/8/8/8/3q4/8/8/1K6 b - -");
    EXPECT_EQ(CountBlackQueenEscapeRoutes(*open, Sq("d4")), 8);
    // The way on from an enterable neighbour is decided by the square two steps out, not by White's hold
    // on the first one: h5 and h3 are covered by the knights, yet h6 and h2 are free, so h4 is a way out.
    TFenBoard rookEdge("k7/8/5N2/6p1/5pr1/6p1/5N2/K7 b - -");
    EXPECT_EQ(CountBlackRookEscapeRoutes(*rookEdge, Sq("g4")), 1);
    // The queen's twin: from h2 only g3 is left (the way back, the file and the black figures aside); the
    // knight covers g3, but f4 beyond it is free.
    TFenBoard queenCorner("k7/8/8/5N2/8/7p/6b1/K5nq b - -");
    EXPECT_EQ(CountBlackQueenEscapeRoutes(*queenCorner, Sq("h1")), 1);
    // b2 is held by White's queen b8 and guarded only by the black king: the king cannot stand by its queen
    // there, so b2 is not enterable, and the walk beyond it ends on the knight c3.
    TFenBoard kingGuard("1Q6/8/8/7K/8/2n5/p7/qbk5 b - -");
    EXPECT_EQ(CountBlackQueenEscapeRoutes(*kingGuard, Sq("a1")), 0);
    // With the knight on a4 instead, it guards b2 and the queen gets out there.
    TFenBoard knightGuard("1Q6/8/8/7K/n7/8/p7/qbk5 b - -");
    EXPECT_EQ(CountBlackQueenEscapeRoutes(*knightGuard, Sq("a1")), 1);

    TFieldList<23> list;
    list.AddUnique(Sq("h8"));
    TFenBoard corner("rq5k/r7/8/8/8/8/8/7K b - -");
    EXPECT_EQ(ListBlackRooksAndQueensAroundField(*corner, 0, 7, list), 2);   // b8 and a7, not a8 itself
    EXPECT_EQ(list.Fields[0], Sq("b8"));
    EXPECT_EQ(list.Fields[1], Sq("a7"));
}

// The figure on S stays on the board for every question but White's attack and Black's defence: the cases
// below each turn on a square where the board with S emptied would answer otherwise.
TEST(HeavyFigureExits, FigureStaysForTakersPinsAndCheapestAttacker)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool Queen;
        int Routes;
        const char* Why;
    };
    const TCase cases[] = {
        // The pawn c4 is pinned to its king b4 by the rook, so it does not guard d5 against it; the rook
        // itself can take the bishop d5, and d6 beyond is free. (The way to c4 ends on the king b4, which
        // the knight a2 covers.)
        {"7k/8/8/3B4/1KPrp3/3p4/N7/8 b - -", "d4", false, 1, "pinned pawn is not free"},
        // The bishop e4 is covered by the rook e1 and no other black figure reaches it, but the rook d4
        // can take it; f4 beyond is free.
        {"7k/8/8/3n4/2prB3/3p4/8/4R1K1 b - -", "d4", false, 1, "the figure is a legal taker"},
        // The knight c7 guards d5, but the white rook d3 does not reach d5 past the black rook, so White's
        // cheapest attacker there is no rook and d5 is not enterable; beyond it d6 is black. Only the
        // unguarded white rook d3 counts.
        {"7k/2n5/3p4/8/2prp3/3R4/8/7K b - -", "d4", false, 1, "blocked slider is no cheapest attacker"},
        // The queen's twin of the pinned pawn: a4 pins c4 to the king e4, so the knight b5 can be taken
        // (c6 beyond is free); b4 is open with ways on. The black pawns hold a5, a3 and b3.
        {"7k/8/8/pN6/q1P1K3/pp6/8/8 b - -", "a4", true, 2, "pinned pawn is not free (queen)"},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen);
        const int routes = c.Queen ? CountBlackQueenEscapeRoutes(*board, Sq(c.Square)) : CountBlackRookEscapeRoutes(*board, Sq(c.Square));
        EXPECT_EQ(routes, c.Routes) << c.Why << ": " << c.Fen;
    }
}

} // namespace
