// Checks that hold the black king on the edge: one table of positions for the branches of the white
// node and of the reply test.
#include "search/pawnraces/EdgeHoldingChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(EdgeHoldingChecks, WhiteNode)
{
    // The king already on the edge, flag 0: true at once; with the flag the kings must stand two apart.
    TFenBoard edge("7k/8/8/8/8/8/8/K7 w - -", 7);
    EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(*edge, 2, 0));
    EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(*edge, 2, 1));
    TFenBoard two("7k/8/5K2/8/8/8/8/8 w - -", 7);
    EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(*two, 2, 1));
    // Off the edge with nothing to check with: false.
    TFenBoard bare("8/8/8/3k4/8/8/8/K7 w - -", 7);
    EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(*bare, 2, 0));
    // The queen takes the rook next to the king: undefended it is not enough, defended it is.
    TFenBoard undefended("8/8/8/3k4/4r3/8/8/K3Q3 w - -", 7);
    EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(*undefended, 1, 0));
    TFenBoard defended("8/8/8/3k4/4r3/5K2/8/4Q3 w - -", 7);
    EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(*defended, 1, 0));
    // One ply left: the defended capture still holds (it needs no reply), a check does not (no ply for
    // an answer), and nothing is built below the last ply.
    TFenBoard short_("8/8/8/3k4/4r3/5K2/8/4Q3 w - -", 1);
    EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(*short_, 1, 0));
    TFenBoard lastCheck("8/8/8/3k4/8/8/8/K3Q3 w - -", 1);
    EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(*lastCheck, 2, 0));
}

TEST(EdgeHoldingChecks, RepliesToACheck)
{
    // Qa4+ against the king on a8: Kb8 stays on the edge; Kb7 leaves it and needs an answer at depth 1.
    // With a free black knight that White cannot take safely: false; without it the queen rule holds.
    TFenBoard knight("k7/8/8/8/Q7/8/8/4K2n b - -", 6);
    EXPECT_FALSE(DoAllBlackRepliesToCheckKeepKingOnEdge(*knight, 1, 0));
    TFenBoard alone("k7/8/8/8/Q7/8/8/4K3 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesToCheckKeepKingOnEdge(*alone, 1, 0));
    // Mated: no reply, true; stalemated: false.
    TFenBoard mated("k7/1Q6/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesToCheckKeepKingOnEdge(*mated, 1, 0));
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_FALSE(DoAllBlackRepliesToCheckKeepKingOnEdge(*stalemate, 1, 0));
    // The only reply Kb8 stays on the edge; with the flag and the kings far apart it needs an answer,
    // and the free knight on h1 leaves none.
    TFenBoard far("k7/1p6/8/8/Q7/8/8/4K2n b - -", 6);
    EXPECT_TRUE(DoAllBlackRepliesToCheckKeepKingOnEdge(*far, 1, 0));
    EXPECT_FALSE(DoAllBlackRepliesToCheckKeepKingOnEdge(*far, 1, 1));
}

} // namespace
