// Black rook traps: boxed in, confined to one line, and the guard and exchange tests behind them,
// on a table of positions.
#include "search/shortsearches/RookTraps.h"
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
        {"rbn5/p7/8/8/8/8/8/4K2k w - -", "a8", true, true, 1},
        {"r1n5/pp6/8/8/8/8/8/4K2k w - -", "a8", true, true, 1},
        {"r1n5/p7/1p6/8/8/8/8/4K2k w - -", "a8", true, false, 1},
        {"r1n5/p1p5/1p6/8/8/8/8/4K2k w - -", "a8", true, true, 1},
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
        // The classification asks both tests, so it reaches at least what each of them reaches.
        if (c.Class != 0)
            for (int i = 0; i < reached2.Count; ++i) EXPECT_TRUE(reached3.Contains(reached2.Fields[i])) << c.Fen << " " << (int)reached2.Fields[i];
    }
}

// The confined-rook test stops at the free square that makes three with the rook's own (free) square: on
// the open board the walk down the d-file reaches d4 and d3 and goes no further, and the rank is not walked.
TEST(RookTraps, ConfinedRookStopsAtTheThirdFreeSquare)
{
    TFenBoard b("8/8/8/3r4/8/8/8/K6k w - -");
    const TFieldList<23> none{};
    TFieldList<23> reached;
    EXPECT_FALSE(IsBlackRookConfinedToOneLine(*b, 3, 4, reached, none));
    EXPECT_EQ(reached.Count, 2);
    EXPECT_TRUE(reached.Contains(Sq("d4")));
    EXPECT_TRUE(reached.Contains(Sq("d3")));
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

    // A pawn guard next to the black king: alone, the two black defenders make b8 usable; with a second
    // white attacker the pawn holds b8, also when that attacker is tied elsewhere.
    TFenBoard pawnAlone("r1k5/P7/8/8/8/8/8/4K3 w - -");
    EXPECT_TRUE(IsFieldFreeOfWhiteGuard(*pawnAlone, 1, 7, 0, 7, none));
    TFenBoard pawnAndRook("r1k5/P7/8/8/8/8/8/1R2K3 w - -");
    EXPECT_FALSE(IsFieldFreeOfWhiteGuard(*pawnAndRook, 1, 7, 0, 7, none));
    TFieldList<23> rookTied;
    rookTied.AddUnique(Sq("b1"));
    EXPECT_FALSE(IsFieldFreeOfWhiteGuard(*pawnAndRook, 1, 7, 0, 7, rookTied));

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

// The trap analysis hands the rook test its lists in the order reached, guards tied elsewhere, noted white
// attackers, held black figures; the two last only name black takers to leave out, so a taker listed in
// any of the three lists is left out alike. The rook a5 is shut in by its knight a6, its pawn a4 and the
// white pawn b5 (guarded by c4); with the knight c7 left out it is the only taker of b5 and the rook is
// boxed in, with c7 counted the pawn falls.
TEST(RookTraps, ListedTakersAreLeftOutInEveryList)
{
    TFenBoard b("7k/2n5/n7/rP6/p1P5/8/8/7K w - -");
    const int f = SquareFile(Sq("a5")), r = SquareRank(Sq("a5"));
    TFieldList<23> knight;
    knight.AddUnique(Sq("c7"));
    const TFieldList<23> none{};
    struct TCase {
        const TFieldList<23>* Excluded;
        const TFieldList<23>* Noted;
        const TFieldList<23>* Held;
        bool Boxed;
        const char* Why;
    } cases[] = {
        {&none, &none, &none, false, "two takers win the pawn b5"},
        {&knight, &none, &none, true, "the knight among the tied guards' list"},
        {&none, &knight, &none, true, "the knight among the noted white attackers' list"},
        {&none, &none, &knight, true, "the knight among the held black figures"},
    };
    for (const TCase& c : cases) {
        TFieldList<23> reached;
        EXPECT_EQ(IsBlackRookBoxedIn(*b, f, r, reached, *c.Excluded, *c.Noted, *c.Held), c.Boxed) << c.Why;
        TFieldList<23> swappedReached;
        EXPECT_EQ(IsBlackRookBoxedIn(*b, f, r, swappedReached, *c.Excluded, *c.Held, *c.Noted), c.Boxed) << c.Why << " (lists swapped)";
    }
}

}  // namespace
