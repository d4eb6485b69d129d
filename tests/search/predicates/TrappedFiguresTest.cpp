// Trapped black figures and immobile white figures on the positions that show their rules.
#include "search/boardtests/TrappedFigures.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(TrappedBlackFigures, QueensAndRooks)
{
    TFieldList<23> visited, guards;
    TFenBoard hemmed("6rq/6pp/8/8/8/8/8/K6k w - -");
    EXPECT_TRUE(IsBlackQueenTrapped(*hemmed, 7, 7, visited, guards));
    EXPECT_TRUE(visited.Contains(Sq("h8")));
    EXPECT_TRUE(IsBlackFigureTrapped(*hemmed, Sq("h8"), true, true));
    TFieldList<23> v2, g2;
    TFenBoard open("7q/6p1/8/8/8/8/8/K6k w - -");   // the h-file is open
    EXPECT_FALSE(IsBlackQueenTrapped(*open, 7, 7, v2, g2));

    u8 counter = 0;
    TFieldList<23> g3;
    TFenBoard heavy("r7/8/8/8/8/8/8/Q3K2k w - -");   // the white queen on the open a-file
    EXPECT_FALSE(IsBlackRookTrapped(*heavy, 0, 7, counter, g3));
    TFenBoard corner("rn6/pp6/8/8/8/8/8/4K2k w - -");
    TFieldList<23> g4;
    EXPECT_TRUE(IsBlackRookTrapped(*corner, 0, 7, counter, g4));
    EXPECT_TRUE(IsBlackFigureTrapped(*corner, Sq("a8"), true, false));   // no free neighbour at all
    // Held by the knight c6 on a7 and b8 and by pawns further on: the rank is walked before the file, so the
    // pawn d7 (holding c8) is listed before the pawn b5 (holding a6).
    TFenBoard held("r2b4/3P4/2N5/pP6/8/8/8/4K2k w - -");
    TFieldList<23> g5;
    EXPECT_TRUE(IsBlackRookTrapped(*held, 0, 7, counter, g5));
    ASSERT_EQ(g5.Count, 2);
    EXPECT_EQ(g5.Fields[0], Sq("d7"));
    EXPECT_EQ(g5.Fields[1], Sq("b5"));
}

// The queen h8 can go only to g8, which the knight e7 alone holds. The queen as g8's only defender
// leaves the square held without listing the knight; a knight pinned to its king by the rook e8 holds
// nothing, and the queen gets out over g8.
TEST(TrappedBlackFigures, QueenGuardsFollowTheGuardRule)
{
    const struct { const char* Fen; bool Trapped; } kCases[] = {
        {"5b1q/4N1pp/8/k7/8/8/8/4K3 b - -", true},
        {"4rb1q/4N1pp/8/k7/8/8/8/4K3 b - -", false},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TFieldList<23> visited, guards;
        EXPECT_EQ(IsBlackQueenTrapped(*b, 7, 7, visited, guards), c.Trapped) << c.Fen;
        EXPECT_FALSE(guards.Contains(Sq("e7"))) << c.Fen;
        EXPECT_EQ(visited.Contains(Sq("g8")), !c.Trapped) << c.Fen;
    }
}

// The queen a8 beside its king: each square it could flee to is guarded by White or lets White mate at once, so
// none counts and the queen is trapped. The answer is the same on a board without a ply stack (the mate test then builds its
// children on a board of its own).
TEST(TrappedBlackFigures, QueenSquaresThatLetWhiteMateDoNotCount)
{
    TFenBoard b("qk6/1p1P1pP1/1B1p4/8/8/1K5p/2R1R3/1N6 w - -");
    TFieldList<23> visited, guards;
    EXPECT_TRUE(IsBlackQueenTrapped(*b, 0, 7, visited, guards));
    TChessboard alone = *b;
    alone.PlyStack = nullptr;
    TFieldList<23> visitedAlone, guardsAlone;
    EXPECT_TRUE(IsBlackQueenTrapped(alone, 0, 7, visitedAlone, guardsAlone));
}

TEST(TrappedBlackFigures, DispatchAndNearTests)
{
    TFenBoard b("rn6/pp6/8/8/8/8/8/4K2k w - -");
    EXPECT_FALSE(IsBlackFigureTrapped(*b, Sq("c3"), true, true));   // empty
    EXPECT_FALSE(IsBlackFigureTrapped(*b, Sq("e1"), true, true));   // white
    // The knight b8: a6 and c6 empty, d7 empty: not held.
    EXPECT_FALSE(IsBlackFigureTrapped(*b, Sq("b8"), true, true));
    TFenBoard knight("n7/2p5/1p6/8/8/8/8/4K2k w - -");
    EXPECT_TRUE(IsBlackFigureTrapped(*knight, Sq("a8"), true, true));
    // A free neighbour without recursion: not trapped.
    TFenBoard free("r7/8/8/8/8/8/8/4K2k w - -");
    EXPECT_FALSE(IsBlackFigureTrapped(*free, Sq("a8"), true, false));
}

TEST(TrappedBlackFigures, CountsAnswerFromTheRootCache)
{
    TFenBoard b("rn6/pp6/8/8/8/8/8/4K2k w - -");
    auto& d = b->PlyStack->SearchState.Data;
    d.TrappedRookCount = 3;   // at the root the cache is the answer, no test is run
    EXPECT_EQ(CountTrappedBlackRooks(*b), 3);
    d.TrappedRookCount = 0;
    EXPECT_EQ(CountTrappedBlackRooks(*b), 0);
    // Below the root: the listed figures are traced and tested.
    d.TrappedRookCount = 1;
    d.UnblockCount = 1;
    d.UnblockCurrentFields[0] = Sq("a8");
    d.RootBoard = &*b;   // the figures as they stood at the root
    b->PliesLeft = (u16)(b->RootPliesLeft - 2);
    EXPECT_EQ(CountTrappedBlackRooks(*b), 1);
    EXPECT_EQ(CountTrappedBlackQueens(*b), 0);
}

TEST(ImmobileWhiteFigures, Knights)
{
    // Both jump squares of the knight a1 hold white units other than the king.
    TFenBoard held("7k/8/8/8/8/1P6/2P5/N3K3 w - -");
    EXPECT_TRUE(IsWhiteFigureImmobile(*held, Sq("a1")));
    EXPECT_EQ(CountImmobileWhiteFigures(*held), 1);
    TFenBoard free("7k/8/8/8/8/1P6/8/N3K3 w - -");
    EXPECT_FALSE(IsWhiteFigureImmobile(*free, Sq("a1")));
    // A pawn or a king has no figure's steps: the blocked test holds for it at once.
    EXPECT_TRUE(IsWhiteFigureImmobile(*free, Sq("b3")));
    EXPECT_TRUE(IsWhiteFigureImmobile(*free, Sq("e1")));
    EXPECT_EQ(CountImmobileWhiteFigures(*free), 0);   // the count passes White's officers only
    // The knight a1: c2 is a bad target (the pawn d3 takes there). A white knight on b3 frees nothing: it has
    // no sliding step, so it counts as stuck there, however free its own jumps are.
    TFenBoard knightThere("7k/8/8/8/8/1N1p4/8/N3K3 w - -");
    EXPECT_TRUE(IsWhiteFigureImmobile(*knightThere, Sq("a1")));
    // A rook on b3 with a free step frees the knight.
    TFenBoard rookFree("7k/8/8/8/8/1R1p4/8/N3K3 w - -");
    EXPECT_FALSE(IsWhiteFigureImmobile(*rookFree, Sq("a1")));
    // The jump to b7 lands on a white rook that white units shut in on three sides; its step to a7, an
    // edge square on that side next to the black king that White leaves uncovered with the rook lifted,
    // frees it no more than a white unit there would: the rook is stuck and the knight a5 held (its other
    // jumps are bad targets).
    TFenBoard rookSteps("kN6/1RP5/1RP5/N2p4/p7/8/8/7K w - -");
    EXPECT_TRUE(IsWhiteFigureImmobile(*rookSteps, Sq("a5")));
    // With a7 taken by a white unit as well, the rook is stuck too.
    TFenBoard rookBlocked("kN6/BRP5/1RP5/N2p4/p7/8/8/7K w - -");
    EXPECT_TRUE(IsWhiteFigureImmobile(*rookBlocked, Sq("a5")));
}

} // namespace
