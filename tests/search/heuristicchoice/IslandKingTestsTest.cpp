// The island tests of the white king: caught on a square, the nearest black pawn within reach, and the board
// left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/seasnake/IslandKingTests.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TEST(IslandKingTests, CaughtOnASquareAndTheBoardLeftAsItWas)
{
    std::string error;
    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("k7/8/3p4/8/8/8/6r1/K7 w - -", 9, error)) << error;
    TChessboard& b = p.Root();
    b.Heur |= SH_SEASNAKE;
    const TChessboard before = b;
    // g5 is attacked by the rook on g2: caught at once. e4 has no black pawn above it on its file.
    EXPECT_TRUE(CanWhiteKingBeCaughtOnAnIsland(b, 6, 4));
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(b, 4, 3));
    // d4: the pawn's step to d5 needs an island (none cached, none found without a record): not caught.
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(b, 3, 3));
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    EXPECT_THROW(CanWhiteKingBeCaughtOnAnIsland(b, 0, 0), std::runtime_error);
    EXPECT_EQ(LiftPendulumFigure(b).first, NoSquare);
}

TEST(IslandKingTests, NearestPawnWithinFiveSteps)
{
    std::string error;
    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("k7/7p/8/8/8/8/8/K7 w - -", 9, error)) << error;
    TChessboard& b = p.Root();
    u8 map[64];
    for (u8& m : map) m = 1;
    const TKingExitMap exits;
    GetWhiteKingIslandRecord(b, map, NoSquare, NoSquare, Sq("a1"), exits);
    // The pawn h7 is 7 king steps from a1, beyond the five the search looks at; from g6 it stands beside.
    EXPECT_EQ(FindNearestIslandPawn(b, 0, 0).first, NoSquare);
    EXPECT_EQ(FindNearestIslandPawn(b, 0, 0).second, 127);
    const auto near = FindNearestIslandPawn(b, 6, 5);
    EXPECT_EQ(near.first, Sq("h7"));
    EXPECT_EQ(near.second, 1);
    // Without an island, none.
    p.Problem.IslandCache.Clear();
    EXPECT_EQ(FindNearestIslandPawn(b, 6, 5).first, NoSquare);
    EXPECT_EQ(GetIslandDetourLength(b, Sq("a1"), Sq("h7"), Sq("a8")), NoSquare);
}

TEST(IslandKingTests, ThePendulumFigureSwingsOnlyWhereItCanHoldTheKingOff)
{
    struct TCase {
        const char* Fen;
        const char* KingStep;
        const char* Pawn;
        bool Swings;
        const char* Why;
        int Moves;
    };
    const TCase cases[] = {
        {"k7/8/8/3b4/6p1/8/7K/8 w - -", "h2g3", "g4", false, "from e6 the bishop guards the pawn's square", 5},
        {"k7/8/8/3b4/6p1/8/7K/8 w - -", "h2g3", "g4", false, "four plies left are enough to see the bishop guard", 3},
        {"k7/8/4n3/3b4/6p1/8/7K/8 w - -", "h2g3", "g4", true, "its other field is taken: nothing to swing", 5},
        {"k7/8/8/3b4/6p1/8/7K/7B w - -", "h2g3", "g4", true, "pinned on the long diagonal it cannot swing at all", 5},
        {"k7/8/8/3b4/8/8/8/7K w - -", "h1h2", "g3", true,
         "a light-squared bishop never bears on g3: its other moves are no answer to the king", 5},
    };
    for (const TCase& c : cases) {
        std::string error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << c.Fen << ": " << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("d5");
        r.PendulumField1 = Sq("e6");
        r.PendulumFigure = BBISHOP;
        TChessboard& child = CopyIntoChildSlot(p.Root());
        TMove step{Sq(c.KingStep), Sq(c.KingStep + 2), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&step)) << c.Why;
        const TChessboard before = child;
        EXPECT_EQ(CanPendulumFigureSwing(child, SquareFile(Sq(c.Pawn)), SquareRank(Sq(c.Pawn))), c.Swings) << c.Why;
        EXPECT_EQ(std::memcmp(&child, &before, sizeof child), 0) << c.Why;
    }
    // Without a pendulum figure there is nothing to hold the king off.
    std::string error;
    TSearchProblem none;
    ASSERT_TRUE(none.SetUp("k7/8/8/8/6p1/8/8/6K1 w - -", 5, error)) << error;
    none.State().SeaSnakeRecord = EmptySeaSnakeRecord();
    TChessboard& child = CopyIntoChildSlot(none.Root());
    TMove step{Sq("g1"), Sq("h2"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&step));
    EXPECT_TRUE(CanPendulumFigureSwing(child, 6, 3));
}

// The swing d1-e2 parries the rook's check, uncovers a check of its own and leaves the bishop pinned on
// e2: it has no legal move there, so nothing can stop the king, even where the king itself may not step
// (h1 stays on the black rook's line).
TEST(IslandKingTests, AFigurePinnedOnItsOtherFieldSwingsWithoutAMoveToAnswer)
{
    std::string error;
    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("8/8/8/8/8/8/k6R/r2b2K1 b - -", 5, error)) << error;
    TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
    r = EmptySeaSnakeRecord();
    r.PendulumField2 = Sq("d1");
    r.PendulumField1 = Sq("e2");
    r.PendulumFigure = BBISHOP;
    const TChessboard before = p.Root();
    EXPECT_TRUE(CanPendulumFigureSwing(p.Root(), SquareFile(Sq("h1")), SquareRank(Sq("h1"))));
    EXPECT_EQ(std::memcmp(&p.Root(), &before, sizeof before), 0);
}

// The free black pawns on or beside the listed squares, in the order the king goes for them: each listed square
// itself first, then its neighbours file by file; a field of class 0 lies off the island, one of class 255
// (entered only by a capture) is open like any other non-zero class, and a pawn counts only over black pawns
// down to an empty square or the white king.
TEST(IslandKingTests, FreePawnsOnTheIslandListedSquareFirst)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> Listed;
        const char* Marked;   // a square of class `MarkedClass`, or ""
        std::vector<const char*> Pawns;
        const char* Why;
        u8 MarkedClass = 0;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"h2"}, "", {"h2", "g3"}, "h2 itself before its neighbour g3"},
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"g3"}, "", {"g3", "h2"}, "g3 itself before its neighbour h2"},
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"h2", "g3"}, "", {"h2", "g3"}, "each pawn once, where it is first met"},
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"h2"}, "g3", {"h2"}, "g3 of class 0 is no island field"},
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"h2"}, "g3", {"h2", "g3"}, "g3 entered only by a capture (255) is open", 255},
        {"k7/8/8/8/8/6p1/7p/K7 w - -", {"h2"}, "h2", {"h2", "g3"}, "h2 of class 255 itself counts too", 255},
        {"k7/8/8/8/8/6p1/6N1/K7 w - -", {"g3"}, "", {}, "a white knight below the pawn"},
        {"k7/8/8/8/6p1/6p1/8/K7 w - -", {"g3"}, "", {"g3", "g4"}, "a file of black pawns down to an empty square"},
        {"k7/8/8/8/8/8/6p1/6K1 w - -", {"g2"}, "", {"g2"}, "the white king below the pawn"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        u8 classes[64];
        for (int sq = 0; sq < 64; ++sq) classes[sq] = 1;
        if (*c.Marked) classes[Sq(c.Marked)] = c.MarkedClass;
        std::vector<u8> listed;
        for (const char* sq : c.Listed) listed.push_back((u8)Sq(sq));
        const TFieldList<23> pawns = CollectFreeBlackPawnsOnIsland(*b, listed.data(), (int)listed.size(), classes);
        ASSERT_EQ((size_t)pawns.Count, c.Pawns.size()) << c.Why;
        for (size_t i = 0; i < c.Pawns.size(); ++i) EXPECT_EQ(pawns.Fields[i], Sq(c.Pawns[i])) << c.Why << ": entry " << i;
    }
}

// The king's route from a1 to the approach field e5 (four diagonal steps) by the tempo count: the pendulum
// figure's first field d7 occupied or not, the plies left, a triangle square on the walk, no island at all,
// a stop, and an island on which no walk reaches the approach field.
TEST(IslandKingTests, KingRouteByTheTempoCount)
{
    struct TCase {
        const char* Fen;
        u16 Plies;
        bool Island, Triangle, Stop;
        u8 TurnBack;
        const char* Next;   // "" when nothing is written, "*" an island square other than the approach field
        const char* Why;
        bool Wall = false;   // the d-file taken off the island: no walk reaches e5
    };
    const TCase cases[] = {
        {"7k/3b4/8/8/8/8/8/K7 w - -", 15, true, false, false, 0, "b2", "d7 taken: four steps fit the fifteen plies"},
        {"7k/8/8/8/8/8/8/K7 w - -", 15, true, false, false, 1, "*", "d7 free: the king has to lose a move"},
        {"7k/8/8/8/8/8/8/K7 w - -", 17, true, false, false, 1, "*", "two plies more change nothing"},
        {"7k/8/8/8/8/8/8/K7 w - -", 15, true, true, false, 0, "b2", "the triangle on c3 loses the move on the way"},
        {"7k/8/8/8/8/8/8/K7 w - -", 15, false, false, false, 1, "", "without an island the bare parity"},
        {"7k/3b4/8/8/8/8/8/K7 w - -", 15, false, false, false, 0, "", "the bare parity with d7 taken"},
        {"7k/8/8/8/8/8/8/K7 w - -", 15, true, false, true, 1, "", "a stop cuts the walk short: the bare parity, no next field"},
        {"7k/8/8/8/7p/8/8/K7 w - -", 15, true, false, false, 1, "b1|b2", "the free pawn h4 far off the walk: the king goes for it"},
        {"7k/8/8/8/8/p7/8/K7 w - -", 15, true, false, false, 1, "*", "the free pawn a3 beside the walk: the king loses the move"},
        {"7k/8/8/8/8/8/8/K7 w - -", 15, true, false, false, 0, "", "no walk reaches the approach field: 0, no next field", true},
    };
    for (const TCase& c : cases) {
        std::string error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(c.Fen, (c.Plies + 1) / 2, error)) << c.Fen << ": " << error;
        TChessboard& b = p.Root();
        b.PliesLeft = c.Plies;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("c8");
        r.PendulumField1 = Sq("d7");
        r.SeaSnakeApproachField = Sq("e5");
        r.PendulumFigure = BBISHOP;
        TIslandCacheEntry island;
        for (int sq = 0; sq < 64; ++sq) {
            island.SquareClasses[sq] = b.Fields[sq] == EMPTY || b.Fields[sq] == WKING ? 1 : 0;
            island.PathResults[sq] = (i8)(KingDistance(sq, Sq("e5")) + 1);
        }
        if (c.Triangle) island.SquareClasses[Sq("c3")] = IslandTriangleSquare;
        if (c.Wall)
            for (int rank = 0; rank < 8; ++rank) island.SquareClasses[MakeSquare(3, rank)] = 0;
        // A black pawn on the board is listed among the pattern's held figures, on an island square.
        auto& safe = p.State().SeaSnakeSafeFields;
        safe.Count = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == BPAWN) {
                safe.Fields[safe.Count++] = (u8)sq;
                island.SquareClasses[sq] = 1;
            }
        // Only the stop case must look for the walk itself: the others read it from the entry.
        if (!c.Stop && !c.Wall) island.FirstSteps[Sq("a1")] = Sq("b2");
        if (c.Stop) p.Problem.SolveState.RequestStop();
        u8 pawnOnPath = 9, next = 77;
        const u8 turnBack = FindWhiteKingRouteOnIsland(b, c.Island ? &island : nullptr, -1, pawnOnPath, &next);
        EXPECT_EQ(turnBack, c.TurnBack) << c.Why;
        if (std::string(c.Next) == "b1|b2") EXPECT_TRUE(next == Sq("b1") || next == Sq("b2")) << c.Why << ": " << (int)next;
        else if (std::string(c.Next) == "*") EXPECT_TRUE(next < 64 && next != Sq("e5") && island.SquareClasses[next] > 0) << c.Why << ": " << (int)next;
        else if (*c.Next) EXPECT_EQ(next, Sq(c.Next)) << c.Why;
        else EXPECT_EQ(next, 77) << c.Why;
        if (c.Island && !c.Stop) EXPECT_EQ(pawnOnPath, 0) << c.Why;
    }
}

} // namespace
