// The sea-snake analysis's use of the island cache: the key leaves out the white king and one black figure,
// a look-up grows an entry for a king square it does not cover yet (once), and a store keeps final entries.
#include <gtest/gtest.h>

#include "core/AttacksGeometry.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TIslandBoard {
    TSearchProblem P;
    explicit TIslandBoard(const char* fen, int n = 5)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, n, error)) << fen << ": " << error;
    }
    TChessboard& B() { return P.Root(); }
};

TEST(IslandCacheAccess, KeyLeavesOutTheKingAndOneBlackFigure)
{
    TIslandBoard a("7k/8/8/8/3n4/4p3/8/K7 w - -"), b("7k/8/8/8/3n4/4p3/8/2K5 w - -");
    TIslandKey ka, kb;
    // The knight on square1 is left out, the pawn on square2 is kept.
    EXPECT_TRUE(MakeKey(a.B(), Sq("d4"), Sq("e3"), ka));
    EXPECT_TRUE(MakeKey(b.B(), Sq("d4"), Sq("e3"), kb));
    EXPECT_EQ(ka, kb);
    EXPECT_EQ(ka[Sq("d4")], EMPTY);
    EXPECT_EQ(ka[Sq("e3")], BPAWN);
    EXPECT_EQ(ka[Sq("a1")], EMPTY);
    // A pawn alone is never left out; nor is anything without the right figure beside the squares.
    EXPECT_FALSE(MakeKey(a.B(), Sq("e3"), Sq("h5"), ka));
    EXPECT_EQ(ka[Sq("d4")], BKNIGHT);
}

TEST(IslandCacheAccess, LookUpGrowsAnEntryOnceAndNeverStoredGivesNone)
{
    // A wall of closed squares on the d-file: the king on a1 reaches files a to c only.
    u8 map[64];
    for (int sq = 0; sq < 64; ++sq) map[sq] = SquareFile(sq) == 3 ? 0 : 1;
    TIslandBoard left("7k/8/8/8/8/8/8/K7 w - -"), right("7k/8/8/8/8/8/8/5K2 w - -"), other("6k1/8/8/8/8/8/8/5K2 w - -");
    EXPECT_EQ(GetWhiteKingIsland(left.B(), NoSquare, NoSquare), nullptr);
    EXPECT_EQ(left.P.Problem.IslandCache.Size(), 0u);

    const TKingExitMap exits;
    const TIslandCache::TSnapshot stored = GetWhiteKingIslandRecord(left.B(), map, NoSquare, NoSquare, Sq("a8"), exits);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->ReachedSquares.Contains(Sq("c8")));
    EXPECT_FALSE(stored->ReachedSquares.Contains(Sq("f1")));
    EXPECT_EQ(GetWhiteKingIsland(left.B(), NoSquare, NoSquare), stored);

    // The same position with the king beyond the wall: the entry is grown on a copy and published.
    right.P.Problem.IslandCache = left.P.Problem.IslandCache;
    const TIslandCache::TSnapshot grown = GetWhiteKingIsland(right.B(), NoSquare, NoSquare);
    ASSERT_TRUE(grown);
    EXPECT_NE(grown, stored);
    EXPECT_TRUE(grown->ReachedSquares.Contains(Sq("f1")));
    EXPECT_TRUE(grown->ReachedSquares.Contains(Sq("c8")));
    EXPECT_FALSE(stored->ReachedSquares.Contains(Sq("f1")));
    EXPECT_EQ(GetWhiteKingIsland(right.B(), NoSquare, NoSquare), grown);
    // Another position has no entry.
    other.P.Problem.IslandCache = right.P.Problem.IslandCache;
    EXPECT_EQ(GetWhiteKingIsland(other.B(), NoSquare, NoSquare), nullptr);
}

TEST(IslandCacheAccess, ProvisionalEntriesAreComputedAgainFinalOnesStay)
{
    u8 open[64], closed[64];
    for (int sq = 0; sq < 64; ++sq) {
        open[sq] = 1;
        closed[sq] = SquareRank(sq) == 2 ? 0 : 1;
    }
    const TKingExitMap exits;
    TIslandBoard shallow("7k/8/8/8/8/8/8/K7 w - -", 4), deep("7k/8/8/8/8/8/8/K7 w - -", 5);
    // Fewer than 9 plies left: provisional, computed again by the next store.
    GetWhiteKingIslandRecord(shallow.B(), open, NoSquare, NoSquare, Sq("a8"), exits);
    EXPECT_EQ(GetWhiteKingIsland(shallow.B(), NoSquare, NoSquare)->Provisional, 1);
    GetWhiteKingIslandRecord(shallow.B(), closed, NoSquare, NoSquare, Sq("a8"), exits);
    EXPECT_EQ(GetWhiteKingIsland(shallow.B(), NoSquare, NoSquare)->SquareClasses[Sq("a3")], 0);

    GetWhiteKingIslandRecord(deep.B(), open, NoSquare, NoSquare, Sq("a8"), exits);
    const TIslandCache::TSnapshot final = GetWhiteKingIsland(deep.B(), NoSquare, NoSquare);
    EXPECT_EQ(final->Provisional, 0);
    // A store over a final entry builds nothing: it hands back the entry it found.
    EXPECT_EQ(GetWhiteKingIslandRecord(deep.B(), closed, NoSquare, NoSquare, Sq("a8"), exits), final);
    EXPECT_EQ(GetWhiteKingIsland(deep.B(), NoSquare, NoSquare), final);
    EXPECT_GT(final->SquareClasses[Sq("a3")], 0);
    // Only the path search's own store replaces a final entry.
    GetWhiteKingIslandRecordForPathSearch(deep.B(), closed, NoSquare, NoSquare, Sq("a8"), exits);
    EXPECT_EQ(GetWhiteKingIsland(deep.B(), NoSquare, NoSquare)->SquareClasses[Sq("a3")], 0);
    // It does so also with fewer than 9 plies left: its island is the one the search now walks over.
    shallow.P.Problem.IslandCache = deep.P.Problem.IslandCache;
    GetWhiteKingIslandRecordForPathSearch(shallow.B(), open, NoSquare, NoSquare, Sq("a8"), exits);
    const TIslandCache::TSnapshot replaced = GetWhiteKingIsland(shallow.B(), NoSquare, NoSquare);
    EXPECT_EQ(replaced->Provisional, 1);
    EXPECT_GT(replaced->SquareClasses[Sq("a3")], 0);
}

} // namespace
