// The white king's walk over an island map: found exactly when a breadth-first walk over the same squares
// finds one, never shorter than it, a shortest one on open ground, and none once the solve is stopped.
#include <gtest/gtest.h>

#include <random>

#include "core/AttacksGeometry.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/IslandKingPath.h"
#include "tests/support/FenPositions.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The shortest walk under the same rules: open in the map (signed value 1 or more), no white figure, not
// attacked by Black with the white king lifted.
int ShortestWalk(const TChessboard& board, int from, int to, const u8* map)
{
    TChessboard lifted = board;
    lifted.Fields[board.WhiteKingSquare()] = EMPTY;
    auto walkable = [&](int sq) {
        return (i8)map[sq] >= 1 && (!IsWhiteFigure(board.Fields[sq]) || sq == board.WhiteKingSquare()) &&
               !lifted.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq));
    };
    int distance[64], queue[64], head = 0, tail = 0;
    for (int& d : distance) d = -1;
    distance[from] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const int sq = queue[head++];
        if (sq == to) return distance[sq];
        for (int n = 0; n < 64; ++n)
            if (distance[n] < 0 && KingDistance(sq, n) == 1 && walkable(n)) {
                distance[n] = distance[sq] + 1;
                queue[tail++] = n;
            }
    }
    return -1;
}

TEST(IslandKingPath, AgreesWithBreadthFirstOnRandomMaps)
{
    // Black figures that attack some squares, a white figure that blocks one.
    const char* fens[] = {"k7/8/3r4/8/8/2B5/8/7K w - -", "k7/8/8/4n3/8/1b6/6P1/4K3 w - -", "8/1k6/8/8/8/8/8/7K w - -"};
    std::mt19937 random(65);
    int found = 0, missing = 0;
    for (const char* fen : fens) {
        TFenBoard b(fen, 21);
        for (int trial = 0; trial < 150; ++trial) {
            u8 map[64];
            const int openPercent = 45 + trial % 50;
            for (u8& m : map) m = (int)(random() % 100) < openPercent ? (u8)(1 + random() % 127) : (random() % 2 ? 0 : 200);
            const int from = b->WhiteKingSquare(), to = (int)(random() % 64);
            map[from] = 1;
            const int expected = ShortestWalk(*b, from, to, map);
            const int got = GetKingPathLengthOnIslandMap(*b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to), map);
            if (expected < 0) {
                EXPECT_EQ(got, -1) << fen << " to " << to;
                ++missing;
            } else {
                EXPECT_GE(got, expected) << fen << " to " << to;
                ++found;
            }
        }
    }
    // The maps give both outcomes often.
    EXPECT_GT(found, 50);
    EXPECT_GT(missing, 50);
}

TEST(IslandKingPath, OpenBoardShortestAndStop)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/8/8/8/8/k6K w - -", 11, error)) << error;
    TChessboard* b = &p.Root();
    u8 map[64];
    for (u8& m : map) m = 1;
    // h1 to a8 and to h8 on an empty board; b2 is next to the black king.
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 7, 0, 0, 7, map), 7);
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 7, 0, 7, 7, map), 7);
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 7, 0, 1, 1, map), -1);
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 7, 0, 7, 0, map), 0);
    // Off the board.
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 8, 0, 7, 7, map), -1);
    // A stopped solve ends the walk without one.
    p.Problem.SolveState.RequestStop();
    EXPECT_EQ(GetKingPathLengthOnIslandMap(*b, 7, 0, 0, 7, map), -1);
}

// The walk itself: it tests a square for Black's attacks only when it comes next to it, with the white king
// lifted (e4 lies behind the king on the black rook's rank), writes the squares it entered and the walk.
TEST(IslandKingPath, RecursiveWalkTestsSquaresOnFirstUse)
{
    TFenBoard b("k7/8/8/8/r2K4/8/8/8 w - -", 11);
    u8 blocked[64], open[64], path[64];
    for (int sq = 0; sq < 64; ++sq) blocked[sq] = open[sq] = path[sq] = UnknownKingPathSquare;
    const int d4 = MakeSquare(3, 3), f5 = MakeSquare(5, 4);
    blocked[MakeSquare(4, 5)] = 1;  // e6 closed by the map
    path[0] = (u8)d4;
    ASSERT_TRUE(SearchKingPathRecursive(*b, 1, path, d4, f5, blocked, open));
    EXPECT_EQ(path[1], MakeSquare(4, 4));  // e5: e4 is attacked once the king has left d4
    EXPECT_EQ(path[2], f5);
    EXPECT_EQ(blocked[MakeSquare(4, 3)], 1);
    EXPECT_EQ(blocked[MakeSquare(4, 4)], 0);
    EXPECT_EQ(blocked[MakeSquare(4, 5)], 1);
    EXPECT_EQ(blocked[MakeSquare(0, 0)], UnknownKingPathSquare);  // never near the walk
    EXPECT_EQ(open[d4], 0);
    EXPECT_EQ(open[MakeSquare(4, 4)], 1);
}

} // namespace
