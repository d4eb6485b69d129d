// Square tests of the trapped-figure analysis: the knight test against the move generator on
// sampled positions, tables of positions for the guard, escape and stuck-pawn judgements.
#include "search/boardtests/TrapAnalysis.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(TrapAnalysis, KnightSquaresAgainstGenerator)
{
    TPositionSampler sampler(1641, 20);
    for (int i = 0; i < 200; ++i) {
        TFenBoard board(sampler.NextFen(true), 5);
        TChessboard& b = *board;
        for (int sq = 0; sq < 64; ++sq) {
            if (b.Fields[sq] != EMPTY) continue;
            TChessboard probe = b;
            probe.Fields[sq] = BKNIGHT;
            TMove moves[MaxMovesPerPosition];
            const bool noMove = probe.GenerateBlackKnightMoves(SquareFile(sq), SquareRank(sq), moves) == 0;
            // The generator never steps onto the black king, so it answers the king-allowed form.
            EXPECT_EQ(AreAllKnightSquaresHeldByBlack(b, SquareFile(sq), SquareRank(sq), true), noMove) << FieldsText(b) << " " << SquareName(sq);
        }
    }
    TFenBoard pawns("n7/2p5/1p6/8/8/8/8/4K2k w - -");
    EXPECT_TRUE(AreAllKnightSquaresHeldByBlack(*pawns, 0, 7, false));
    TFenBoard king("n7/2k5/1p6/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(AreAllKnightSquaresHeldByBlack(*king, 0, 7, false));
    EXPECT_TRUE(AreAllKnightSquaresHeldByBlack(*king, 0, 7, true));
}

TEST(TrapAnalysis, CheapestUsableGuard)
{
    // The bishop d3 is pinned by the black rook on d6 against the king d1; it may guard only against
    // the rook itself, which stands on its open line to the king.
    TFenBoard b("7k/8/3r4/8/8/3BN3/8/3K4 w - -");
    const u8 pinnedBishop = (u8)(Sq("d3") | TChessboard::AttackerPinnedMark);
    const u8 list[] = {pinnedBishop, (u8)(Sq("e3") | TChessboard::AttackerBatteryMark)};
    EXPECT_EQ(PickCheapestUsableWhiteGuard(*b, 2, list, Sq("a8")), NoSquare);
    EXPECT_EQ(PickCheapestUsableWhiteGuard(*b, 2, list, Sq("d6")), pinnedBishop);
    const u8 plain[] = {Sq("e3"), Sq("d1"), Sq("d3")};
    EXPECT_EQ(PickCheapestUsableWhiteGuard(*b, 3, plain, Sq("a8")), Sq("e3"));   // knight before bishop on equal value
    EXPECT_EQ(PickCheapestUsableWhiteGuard(*b, 0, plain, Sq("a8")), NoSquare);
}

TEST(TrapAnalysis, GuardOfEscapeSquare)
{
    struct TCase {
        const char* Fen;
        bool Free;
        int Single;          // -1: not set by the call
        const char* Guard;   // the listed guard, or "" for none
    } cases[] = {
        {"7k/8/2b5/8/4P3/8/8/K7 w - -", false, 0, "e4"},     // a pawn holds d5
        {"7k/8/2q5/8/5N2/8/8/K7 w - -", false, 1, ""},       // the queen is d5's only defender
        {"7k/8/2q1p3/8/5N2/8/8/K7 w - -", true, 1, ""},      // e6 defends d5 as well
        {"7k/8/2r5/8/5N2/8/8/K7 w - -", false, 1, "f4"},     // nothing black bears on d5
        {"7k/8/2r5/8/5N2/8/8/K2R4 w - -", false, 0, "f4"},   // two white figures: the cheaper is listed
        {"7k/8/2r5/8/8/8/8/K7 w - -", true, -1, ""},         // nothing white bears on d5
        {"7k/8/2r5/8/4K3/8/8/8 w - -", false, 1, "e4"},      // the white king alone holds d5
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        TFieldList<23> guards;
        u8 single = 0xEE;
        EXPECT_EQ(CollectWhiteGuardOfField(*b, 3, 4, 2, 5, single, guards), c.Free) << c.Fen;
        EXPECT_EQ(single, c.Single >= 0 ? c.Single : 0xEE) << c.Fen;
        if (*c.Guard) {
            ASSERT_EQ(guards.Count, 1) << c.Fen;
            EXPECT_EQ(guards.Fields[0], Sq(c.Guard)) << c.Fen;
        } else {
            EXPECT_EQ(guards.Count, 0) << c.Fen;
        }
    }
}

TEST(TrapAnalysis, EscapeAlongLines)
{
    TFieldList<23> guards;
    TFenBoard boxed("rn6/p7/8/8/8/8/8/4K2k w - -");
    EXPECT_FALSE(CanTrappedFigureEscapeAlongLines(*boxed, 0, 7, 0, 7, true, guards));
    TFenBoard open("r7/p7/8/8/8/8/8/4K2k w - -");   // c8 is held by nobody
    EXPECT_TRUE(CanTrappedFigureEscapeAlongLines(*open, 0, 7, 0, 7, true, guards));
    // The knight on b8, guarded by the bishop, is a way out only when any white figure counts.
    TFenBoard knight("rN6/p7/8/4B3/8/8/8/4K2k w - -");
    EXPECT_TRUE(CanTrappedFigureEscapeAlongLines(*knight, 0, 7, 0, 7, true, guards));
    EXPECT_FALSE(CanTrappedFigureEscapeAlongLines(*knight, 0, 7, 0, 7, false, guards));
    // The rank is walked before the file, lower files first: the pawn guard b3 of c4 is collected on the way
    // west before e6, free, ends the walk upwards.
    TFieldList<23> collected;
    TFenBoard order("7k/8/8/8/1p2r1p1/1P6/4p3/7K w - -");
    EXPECT_TRUE(CanTrappedFigureEscapeAlongLines(*order, 4, 3, 4, 3, true, collected));
    ASSERT_EQ(collected.Count, 1);
    EXPECT_EQ(collected.Fields[0], Sq("b3"));
}

TEST(TrapAnalysis, StuckBlackPawns)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Stuck;
        std::vector<const char*> Holders;
    } cases[] = {
        {"7k/p7/P7/8/8/8/8/4K3 b - -", "a7", true, {"a6"}},            // rammed by a6, nothing on b6
        {"7k/p7/8/8/8/8/8/4K3 b - -", "a7", false, {}},                // walks down to the first rank
        {"7k/p7/1N6/8/8/8/8/4K3 b - -", "a7", false, {}},              // takes the knight
        {"7k/p7/1P6/P7/8/8/8/4K3 b - -", "a7", true, {"a5"}},          // b6 supported by a5, which rams it later
        {"7k/p7/8/8/8/8/8/K7 b - -", "a7", false, {}},                 // the white king is walked past
        {"7k/p7/8/8/4N3/8/8/K7 b - -", "a7", false, {}},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        TFieldList<23> exempt, holders;
        EXPECT_EQ(IsBlackPawnStuck(*b, SquareFile(Sq(c.Pawn)), SquareRank(Sq(c.Pawn)), exempt, holders), c.Stuck) << c.Fen;
        ASSERT_EQ(holders.Count, c.Holders.size()) << c.Fen;
        for (const char* h : c.Holders) EXPECT_TRUE(holders.Contains(Sq(h))) << c.Fen << " " << h;
    }
    // An exempt square does not hold the pawn: a6 in the list.
    TFenBoard rammed("7k/p7/P7/8/8/8/8/4K3 b - -", 6);
    TFieldList<23> exempt, holders;
    exempt.AddUnique(Sq("a6"));
    EXPECT_TRUE(IsBlackPawnStuck(*rammed, 0, 6, exempt, holders));   // the push square is held all the same
}

}  // namespace
