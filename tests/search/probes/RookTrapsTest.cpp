// Black rook traps: boxed in, confined to one line, and the guard and exchange tests behind them,
// on a table of positions.
#include "search/probes/RookTraps.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(RookTraps, Classification)
{
    struct TCase {
        const char* Fen;
        const char* Rook;
        bool Boxed, Confined;
        int Class;
    } cases[] = {
        {"rn6/pp6/8/8/8/8/8/4K2k w - -", "a8", true, true, 1},         // hemmed in by its own men
        {"8/8/8/3r4/8/8/8/K6k w - -", "d5", false, false, 0},          // in the open
        {"r1N5/pp1P4/8/8/8/8/8/4K2k w - -", "a8", false, true, 2},     // takes c8 but keeps to b8 otherwise
        {"r7/p7/8/8/8/8/8/1R2K2k w - -", "a8", false, false, 0},       // b8 guarded, c8 onwards free
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const int f = SquareFile(Sq(c.Rook)), r = SquareRank(Sq(c.Rook));
        TFieldList<23> reached, excluded, listB, listC;
        EXPECT_EQ(IsBlackRookBoxedIn(*b, f, r, reached, excluded, listB, listC), c.Boxed) << c.Fen;
        EXPECT_TRUE(reached.Contains(Sq(c.Rook))) << c.Fen;
        TFieldList<23> reached2;
        EXPECT_EQ(IsBlackRookConfinedToOneLine(*b, f, r, reached2, excluded), c.Confined) << c.Fen;
        TFieldList<23> reached3;
        EXPECT_EQ(ClassifyBlackRookTrap(*b, f, r, reached3, excluded, listB, listC), c.Class) << c.Fen;
    }
}

TEST(RookTraps, GuardsAndExchanges)
{
    const TFieldList<23> none{};
    // b8 is guarded by the rook b1; Black bears on it only with the trapped rook a8.
    TFenBoard guarded("r7/p7/8/8/8/8/8/1R2K2k w - -");
    EXPECT_FALSE(IsFieldFreeOfWhiteGuard(*guarded, 1, 7, 0, 7, none));
    TFieldList<23> tied;
    tied.AddUnique(Sq("b1"));   // the guard is tied elsewhere
    EXPECT_TRUE(IsFieldFreeOfWhiteGuard(*guarded, 1, 7, 0, 7, tied));
    TFenBoard covered("r7/p7/2n5/8/8/8/8/1R2K2k w - -");   // the knight c6 bears on b8 as well
    EXPECT_TRUE(IsFieldFreeOfWhiteGuard(*covered, 1, 7, 0, 7, none));

    // A white knight on d4: two black takers win it; one taker against a defender does not.
    TFenBoard two("7k/8/8/2p1p3/3N4/8/8/K7 w - -");
    EXPECT_TRUE(CanBlackWinWhiteFigureOnField(*two, 3, 3, none, none, none));
    TFenBoard defended("7k/8/8/4p3/3N4/2P5/8/K7 w - -");
    EXPECT_FALSE(CanBlackWinWhiteFigureOnField(*defended, 3, 3, none, none, none));
    TFenBoard loose("7k/8/8/4p3/3N4/8/8/K7 w - -");
    EXPECT_TRUE(CanBlackWinWhiteFigureOnField(*loose, 3, 3, none, none, none));
    TFieldList<23> busy;
    busy.AddUnique(Sq("e5"));   // the only taker is listed as busy
    EXPECT_FALSE(CanBlackWinWhiteFigureOnField(*loose, 3, 3, busy, none, none));
}

}  // namespace
