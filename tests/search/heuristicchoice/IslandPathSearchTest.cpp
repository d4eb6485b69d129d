// The island path search of the sea snake: the pendulum figure beside its fields, the walk over an island
// (ended by a stop or skip, a pause waited out, never onto a visited square), the step search's attacked and guarded squares, and the
// search of a whole position with its store into the island cache.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/seasnake/IslandPathSearch.h"
#include "bench/Perft.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TIslandProblem {
    TSearchProblem P;
    explicit TIslandProblem(const char* fen, int n = 5)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, n, error)) << fen << ": " << error;
    }
    TChessboard& B() { return P.Root(); }
};

// Black's king h1 and pawn h2 have no move wherever the white king goes: the knights hold g1 and g2.
const char* const StalematedBlack = "K7/8/8/8/8/8/4N2p/4N2k w - -";

TSeaSnakeRecord Record(u8 field2, u8 field1, u8 figure)
{
    TSeaSnakeRecord r = EmptySeaSnakeRecord();
    r.PendulumField2 = field2;
    r.PendulumField1 = field1;
    r.PendulumFigure = figure;
    return r;
}

TEST(IslandPathSearch, PendulumFigureBesideItsFields)
{
    struct TCase {
        const char* Square;
        u8 Code;
        u8 Expected;
    };
    // Fields c3 and d4: a rook-like figure straight beside a field, off the other field's lines; a
    // bishop-like one diagonally beside, on the other field's file or rank.
    const TCase cases[] = {
        {"e4", BROOK, Sq("e4")}, {"d3", BROOK, NoSquare}, {"c5", BBISHOP, Sq("c5")},
        {"e5", BBISHOP, NoSquare}, {"e4", BQUEEN, Sq("e4")}, {"b2", BBISHOP, NoSquare},
    };
    for (const TCase& c : cases) {
        TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
        t.B().Fields[Sq(c.Square)] = c.Code;
        EXPECT_EQ(FindAdjacentFigureOfRecord(t.B(), Record(Sq("c3"), Sq("d4"), c.Code)), c.Expected) << c.Square;
    }
    // A large bishop region names the squares to look on.
    TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
    t.B().Fields[Sq("f6")] = BBISHOP;
    TSeaSnakeRecord r = Record(Sq("c3"), Sq("d4"), BBISHOP);
    r.BishopRegionLarge = 1;
    r.BishopRegionCount = 2;
    r.BishopRegionFields[0] = Sq("e5");
    r.BishopRegionFields[1] = Sq("f6");
    EXPECT_EQ(FindAdjacentFigureOfRecord(t.B(), r), Sq("f6"));
}

TEST(IslandPathSearch, WalkOverAnIsland)
{
    TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
    TIslandCacheEntry island;
    for (int sq = 0; sq < 64; ++sq) {
        island.SquareClasses[sq] = 1;
        island.PathResults[sq] = (i8)(KingDistance(sq, Sq("h8")) + 1);
    }
    const TFieldList<64> none{};
    u8 first = 77;
    // One step: the neighbour nearest to the goal, the first of equals.
    EXPECT_EQ(SearchIslandPathRecursive(t.B(), 1, Sq("a1"), island, none, NoSquare, &first), Sq("a2"));
    EXPECT_EQ(first, Sq("a2"));
    // Every neighbour visited: no walk of two steps.
    TFieldList<64> visited{};
    for (const char* s : {"a2", "b1", "b2"}) visited.AddUnique(Sq(s));
    first = 77;
    EXPECT_EQ(SearchIslandPathRecursive(t.B(), 2, Sq("a1"), island, visited, NoSquare, &first), NoSquare);
    EXPECT_EQ(first, 77);
    // Closed neighbours: none, the out byte untouched.
    for (const char* s : {"a2", "b1", "b2"}) island.SquareClasses[Sq(s)] = 0;
    EXPECT_EQ(SearchIslandPathRecursive(t.B(), 1, Sq("a1"), island, none, NoSquare, &first), NoSquare);
    EXPECT_EQ(first, 77);
    // A black pawn may step down diagonally onto a square its capture opens (class 255).
    island.SquareClasses[Sq("a2")] = island.SquareClasses[Sq("b1")] = 1;
    island.SquareClasses[Sq("b2")] = 255;
    t.B().Fields[Sq("a1")] = EMPTY;
    t.B().Fields[Sq("c3")] = BPAWN;
    island.SquareClasses[Sq("c3")] = 0;
    for (const char* s : {"b3", "c2", "b4", "c4", "d4", "d3", "d2"}) island.SquareClasses[Sq(s)] = 0;
    EXPECT_NE(SearchIslandPathRecursive(t.B(), 2, Sq("c3"), island, none, NoSquare, &first), NoSquare);
    EXPECT_EQ(first, Sq("b2"));
}

// The record figure's square: the first field (PendulumField2) before the second, then beside them; the step
// searches' reply test finds none when the first field is 255, the sea-snake reply test still looks on the second.
TEST(IslandPathSearch, RecordFigureFirstFieldFirst)
{
    struct TCase {
        const char* Field2;
        const char* Field1;
        std::vector<const char*> Rooks;
        bool NoneWithoutFirst;
        const char* Expected;
    };
    const TCase cases[] = {
        {"c3", "d4", {"c3", "d4"}, true, "c3"}, {"c3", "d4", {"c3", "d4"}, false, "c3"},
        {"c3", "d4", {"d4"}, true, "d4"},       {"c3", "d4", {"e4"}, true, "e4"},
        {nullptr, "d4", {"d4"}, true, nullptr}, {nullptr, "d4", {"d4"}, false, "d4"},
        {"c3", "d4", {}, true, nullptr},
    };
    for (const TCase& c : cases) {
        TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
        for (const char* r : c.Rooks) t.B().Fields[Sq(r)] = BROOK;
        const TSeaSnakeRecord record = Record(c.Field2 ? Sq(c.Field2) : NoSquare, Sq(c.Field1), BROOK);
        EXPECT_EQ(FindRecordFigureSquare(t.B(), record, c.NoneWithoutFirst), c.Expected ? Sq(c.Expected) : NoSquare)
            << (c.Field2 ? c.Field2 : "-") << " " << c.NoneWithoutFirst << " " << c.Rooks.size();
    }
}

// An open island whose squares have no walk to the goal holds billions of walks of 25 steps: the walk
// runs until a stop, which ends it within the stop rule's 100 ms (here with a generous limit), with no square.
TEST(IslandPathSearch, WalkWithoutAnEndEndsOnAStop)
{
    TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
    TIslandCacheEntry island;
    for (int sq = 0; sq < 64; ++sq) island.SquareClasses[sq] = 1;
    const TFieldList<64> none{};
    std::atomic<u64> stoppedAt{0};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stoppedAt = GetTickCountMs();
        t.P.Problem.SolveState.RequestStop();
    });
    const u8 reached = SearchIslandPathRecursive(t.B(), 25, Sq("d4"), island, none, NoSquare, nullptr);
    const u64 returnedAt = GetTickCountMs();
    stopper.join();
    EXPECT_EQ(reached, NoSquare);
    EXPECT_LT(returnedAt - stoppedAt.load(), 1000u);
}

// The walk from d4 has a way east (files e to h, each square a step from the goal) and, tried first, a
// region to the west from which no last step reaches the goal: the walk searches the west to its end and
// goes east. A pause is waited out and the walk finds the same square; a skip ends it with no square.
TEST(IslandPathSearch, WalkWaitsOutAPauseAndEndsOnASkip)
{
    enum TRequest { None, PauseThenResume, Skip };
    for (TRequest request : {None, PauseThenResume, Skip}) {
        TIslandProblem t("k7/8/8/8/8/8/8/7K w - -");
        TIslandCacheEntry island;
        for (int sq = 0; sq < 64; ++sq) {
            const int file = SquareFile(sq);
            const bool east = file >= 4, west = file == 1 || file == 2;
            island.SquareClasses[sq] = east || west || sq == Sq("d4") ? 1 : 0;
            island.PathResults[sq] = (i8)(east ? 5 : -1);
        }
        TSolveState& state = t.P.Problem.SolveState;
        std::thread resumer;
        if (request == PauseThenResume) {
            ASSERT_TRUE(state.Pause(SS_ALL_THREADS));
            resumer = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                state.Resume();
            });
        }
        if (request == Skip) ASSERT_TRUE(state.RequestSkip(SS_ALL_THREADS, 5, 0));
        const TFieldList<64> none{};
        u8 first = 77;
        const u8 reached = SearchIslandPathRecursive(t.B(), 14, Sq("d4"), island, none, NoSquare, &first);
        if (resumer.joinable()) resumer.join();
        if (request == Skip) {
            EXPECT_EQ(reached, NoSquare);
            EXPECT_EQ(first, 77);
        } else {
            ASSERT_NE(reached, NoSquare) << request;
            EXPECT_GE(SquareFile(reached), 4) << request;
            EXPECT_EQ(SquareFile(first), 4) << request;
        }
    }
}

// The deepening ends on a walk found or a stop at any depth, and after an iteration that took 500 ms or
// more of the tick count only from depth 16 on.
TEST(IslandPathSearch, DeepeningEndsOnASlowIterationFromDepthSixteen)
{
    const struct { int Depth; bool Reached, Left; u64 Ms; bool Ends; } kCases[] = {
        {1, false, false, 0, false},    {1, true, false, 0, true},      {3, false, true, 0, true},
        {15, false, false, 9000, false}, {16, false, false, 499, false}, {16, false, false, 500, true},
        {31, false, false, 800, true},  {20, false, false, 0, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(EndsIslandDeepening(c.Depth, c.Reached, c.Left, c.Ms), c.Ends) << c.Depth << " " << c.Reached << c.Left << " " << c.Ms;
}

// Black to move with no plies left gets no reply test: the king may not stand on any square (a reply would
// take the ply count below zero). With plies left the stalemated Black accepts the square.
TEST(IslandPathSearch, StepSearchWithoutPliesLeft)
{
    const struct { u16 Plies; u8 Expected; } kCases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (const auto& c : kCases) {
        TIslandProblem s(StalematedBlack);
        s.B().PliesLeft = c.Plies;
        TSeaSnakeRecord record = EmptySeaSnakeRecord();
        TFieldList<23> exits{};
        u8 flag = 9;
        EXPECT_EQ(IslandStepSearch<1>(s.B(), 3, 3, record, exits, &flag), c.Expected) << c.Plies;
        EXPECT_EQ(flag, 0) << c.Plies;
    }
}

TEST(IslandPathSearch, StepSearchAttackedAndGuardedSquares)
{
    // The pawn c5 guards d4 but may not take there (pinned on the c-file); the rook a6 guards the 6th rank.
    TIslandProblem t("2k5/8/r7/2p5/8/8/8/2R3K1 w - -");
    TSeaSnakeRecord record = EmptySeaSnakeRecord();
    TFieldList<23> exits{};
    u8 flag = 9;
    EXPECT_EQ(IslandStepSearch<1>(t.B(), 3, 3, record, exits, &flag), 0);
    EXPECT_EQ(flag, 0);
    flag = 9;
    EXPECT_EQ(IslandStepSearch<1>(t.B(), 5, 5, record, exits, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(exits.Count, 0);
    // Black without a move wherever the white king stands (the knights hold g1 and g2): every free
    // square is accepted, the black king's neighbours and the knights' squares are not.
    TIslandProblem s(StalematedBlack);
    EXPECT_EQ(IslandStepSearch<1>(s.B(), 3, 3, record, exits, &flag), 1);
    EXPECT_EQ(IslandStepSearch<2>(s.B(), 3, 3, record, exits, nullptr), 1);
    EXPECT_EQ(IslandStepSearch<3>(s.B(), 6, 1, record, exits, nullptr), 0);
    EXPECT_EQ(IslandStepSearch<IslandSeaSnakeLevel>(s.B(), 4, 0, record, exits, nullptr), 0);
}

// A Black reply from a square of the sea snake's accept squares ends the reply test with success at once:
// the rook a1 (its moves come first) refutes the white king on d4 unless its square is accepted.
TEST(IslandPathSearch, ReplyFromAnAcceptSquareEndsTheTest)
{
    for (bool accepted : {false, true}) {
        TIslandProblem t("2k5/8/8/8/8/8/8/r5K1 w - -");
        auto& list = t.B().PlyStack->SearchState.Data.SeaSnakeAcceptSquares;
        if (accepted) list.Fields[list.Count++] = Sq("a1");
        TSeaSnakeRecord record = EmptySeaSnakeRecord();
        TFieldList<23> exits{};
        EXPECT_EQ(IslandStepSearch<3>(t.B(), 3, 3, record, exits, nullptr), accepted ? 1 : 0) << accepted;
    }
}

TEST(IslandPathSearch, PositionSearchStoresAndStops)
{
    TIslandProblem t(StalematedBlack);
    TSeaSnakeRecord record = EmptySeaSnakeRecord();
    record.SeaSnakeApproachField = Sq("d4");
    TKingExitMap exits;
    const TIslandPathRecord result = IslandPathSearch<1>(t.B(), record, exits);
    EXPECT_EQ(result.WalkGrid[Sq("d4")], 1);
    EXPECT_EQ(result.WalkGrid[Sq("g2")], 0);
    ASSERT_LT(record.SeaSnakeTurnBackField, 64);
    EXPECT_EQ(KingDistance(record.SeaSnakeTurnBackField, Sq("d4")), 1);
    EXPECT_EQ(t.P.Problem.IslandCache.Size(), 1u);
    EXPECT_NE(QueryWhiteKingIsland(t.B(), NoSquare, NoSquare), nullptr);

    // Stopped: nothing stored, no square.
    TIslandProblem stopped(StalematedBlack);
    stopped.P.Problem.SolveState.RequestStop();
    TSeaSnakeRecord r2 = record;
    TKingExitMap e2;
    IslandPathSearch<1>(stopped.B(), r2, e2);
    EXPECT_EQ(r2.SeaSnakeTurnBackField, NoSquare);
    EXPECT_EQ(stopped.P.Problem.IslandCache.Size(), 0u);
}

// The query computes the island it does not have, keeps it, and answers with it.
TEST(IslandPathSearch, QueryComputesKeepsAndAnswers)
{
    TIslandProblem t(StalematedBlack);
    TSearchStateData& d = t.B().PlyStack->SearchState.Data;
    d.SeaSnakeRecord = EmptySeaSnakeRecord();
    d.SeaSnakeRecord.SeaSnakeApproachField = Sq("d4");
    d.SeaSnakeOnlyAfterCount = 2;
    const TIslandCache::TSnapshot island = QueryWhiteKingIsland(t.B(), NoSquare, NoSquare);
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(t.P.Problem.IslandCache.Size(), 1u);
    EXPECT_EQ(QueryWhiteKingIsland(t.B(), NoSquare, NoSquare), island);
}

TEST(IslandPathSearch, IslandOfThePositionPreparedOnce)
{
    TIslandProblem t(StalematedBlack);
    TSeaSnakeRecord& record = t.P.State().SeaSnakeRecord;
    // Without the pendulum fields nothing is prepared.
    PrepareSeaSnakePendulumData(t.B());
    EXPECT_EQ(t.P.Problem.IslandCache.Size(), 0u);
    record = Record(Sq("b7"), Sq("c6"), BBISHOP);
    record.SeaSnakeApproachField = Sq("d4");
    PrepareSeaSnakePendulumData(t.B());
    ASSERT_EQ(t.P.Problem.IslandCache.Size(), 1u);
    const TIslandCache::TSnapshot island = GetWhiteKingIsland(t.B(), record.PendulumField2, record.PendulumField1);
    ASSERT_NE(island, nullptr);
    EXPECT_GT((i8)island->SquareClasses[Sq("d4")], 0);
    EXPECT_EQ(island->SquareClasses[Sq("g2")], 0);
    EXPECT_EQ(island->SquareClasses[Sq("e1")], 0);
    PrepareSeaSnakePendulumData(t.B());
    EXPECT_EQ(GetWhiteKingIsland(t.B(), record.PendulumField2, record.PendulumField1), island);
}

TEST(IslandPathSearch, BlackRepliesMetByMate)
{
    // Black to move: the king's only move Kh7 runs into Rh1 mate; the pendulum rook's moves are not
    // considered.
    TIslandProblem mated("7k/5K2/8/8/8/1r6/8/R7 b - -", 5);
    const TSeaSnakeRecord record = Record(Sq("b3"), Sq("b4"), BROOK);
    EXPECT_TRUE(TestBlackRepliesForSeaSnake(mated.B(), &record));
    // Without the record the rook's moves count: Rh3 covers the h-file.
    EXPECT_FALSE(TestBlackRepliesForSeaSnake(mated.B(), nullptr));
}


// The strongest answer test also takes a mate that the register's own table knows: White takes the
// bishop that has just taken on f3, and no Black reply is mated within three moves. With every reply's
// position recorded as a mate the capture answers Black's reply; without the records nothing does (the
// reply was a capture, so no quiet answer is looked for).
TEST(IslandPathSearch, StrongestAnswerTestTakesARegisterMate)
{
    for (const bool recorded : {false, true}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/8/3n4/6b1/5N2/1R6/4K3 w - - 0 1", 8, error)) << error;
        EnableRegister(p);
        TChessboard& root = p.Root();
        TChessboard& afterWhite = *root.PlyStack->ChildSlot(root.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(root, afterWhite, TMove{Sq("b2"), Sq("b3"), 0, 0}));
        TChessboard& board = *afterWhite.PlyStack->ChildSlot(afterWhite.PliesLeft);
        const TMove reply{Sq("g4"), Sq("f3"), 0, 0};
        ASSERT_TRUE(MakeMoveAsChess(afterWhite, board, reply));
        if (recorded) {
            // Every position after Rxf3 and a Black reply, recorded as a mate within its plies.
            TChessboard capture;
            ASSERT_TRUE(MakeMoveAsChess(board, capture, TMove{Sq("b3"), Sq("f3"), 0, 0}));
            int recordedReplies = 0;
            for (const TMove& m : ListLegalMoves(capture)) {
                TChessboard after;
                ASSERT_TRUE(MakeMoveAsChess(capture, after, m));
                ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(after.PliesLeft, after, true));
                ++recordedReplies;
            }
            ASSERT_GT(recordedReplies, 0);
        }
        TSeaSnakeRecord record = EmptySeaSnakeRecord();
        const TChessboard before = board;
        EXPECT_EQ(IslandAnswerTest<0>(board, reply, nullptr, record), recorded ? 1 : 0) << (recorded ? "recorded" : "not recorded");
        EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0);
    }
}

} // namespace
