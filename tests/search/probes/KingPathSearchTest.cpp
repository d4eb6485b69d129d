// The king path search: its lengths against a plain breadth-first search over seeded grids, the walks it
// writes, and a table of its limits (plies, deepening, detours with and without an exit map, black pawns
// guarding squares, stops and skips), and the safe first step of the white king's walk.
#include <algorithm>
#include <cstring>
#include <random>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/CheckGiving.h"
#include "search/kingwalks/KingPathSearch.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Shortest number of squares (start and target included) of a king walk over the open squares (value
// not 0) of a grid without 255 squares; 0 when there is none.
int PlainShortestWalk(const u8* grid, int from, int to)
{
    if (from == to) return 1;
    int dist[64];
    for (int& d : dist) d = 0;
    int queue[64], head = 0, tail = 0;
    queue[tail++] = from;
    dist[from] = 1;
    while (head < tail) {
        const int sq = queue[head++];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int next = MakeSquare(f, r);
                if (dist[next] || grid[next] == 0) continue;
                dist[next] = dist[sq] + 1;
                if (next == to) return dist[next];
                queue[tail++] = next;
            }
    }
    return 0;
}

// The walk is a king walk from `from` to `to` over open squares without a repeated square.
::testing::AssertionResult IsValidWalk(const u8* grid, const u8* walk, int length, int from, int to)
{
    if (walk[0] != from || walk[length - 1] != to) return ::testing::AssertionFailure() << "ends";
    for (int i = 1; i < length; ++i) {
        if (KingDistance(walk[i - 1], walk[i]) != 1) return ::testing::AssertionFailure() << "step " << i;
        if (grid[walk[i]] == 0) return ::testing::AssertionFailure() << "closed square " << i;
        for (int j = 0; j < i; ++j)
            if (walk[j] == walk[i]) return ::testing::AssertionFailure() << "repeated square " << i;
    }
    return ::testing::AssertionSuccess();
}

// Opens (or closes) the squares named in `text` ("a1 b2 ...").
void SetSquares(u8* grid, const std::string& text, u8 value)
{
    for (size_t i = 0; i + 1 < text.size(); i += 3) grid[Sq(text.substr(i, 2).c_str())] = value;
}

TEST(KingPathSearch, LengthsAgreeWithPlainBreadthFirstSearch)
{
    std::mt19937 rng(20261217);
    int found = 0, beyondLimit = 0, none = 0;
    for (int round = 0; round < 3000; ++round) {
        u8 grid[64];
        const int closedPercent = (int)(rng() % 45);
        for (u8& g : grid) g = (int)(rng() % 100) < closedPercent ? 0 : (u8)(1 + rng() % 127);
        const int from = (int)(rng() % 64), to = (int)(rng() % 64);
        TChessboard board{};
        // Length limit 2 to 9 squares: a target no walk reaches costs every walk up to the limit.
        board.PliesLeft = (u16)(3 + 2 * (rng() % 8));
        const int limit = board.PliesLeft / 2 + 1;
        u8 walk[64];
        const u8 result = FindKingPath(board, (u8)SquareFile(from), (u8)SquareRank(from), (u8)SquareFile(to),
                                       (u8)SquareRank(to), grid, walk, 0, nullptr, NoKingWalk);
        const int expected = PlainShortestWalk(grid, from, to);
        SCOPED_TRACE(::testing::Message() << "round " << round << " from " << from << " to " << to << " plies "
                                          << board.PliesLeft);
        // The target test comes before the length limit: a walk may end one square beyond it.
        if (expected != 0 && expected <= limit + 1) {
            ASSERT_EQ(result, expected);
            ASSERT_TRUE(IsValidWalk(grid, walk, result, from, to));
            ++found;
        } else {
            ASSERT_EQ(result, NoKingWalk);
            ++(expected ? beyondLimit : none);
        }
    }
    // The seeds give every kind of answer.
    EXPECT_GT(found, 500);
    EXPECT_GT(beyondLimit, 50);
    EXPECT_GT(none, 50);
}

TEST(KingPathSearch, BoundAndDepth)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TChessboard board{};
    board.PliesLeft = 21;
    u8 walk[64];
    // Start on the target: depth + 1 without looking at the grid (a closed start square included).
    grid[Sq("c3")] = 0;
    walk[0] = Sq("a1");
    walk[1] = Sq("b2");
    EXPECT_EQ(FindKingPath(board, 2, 2, 2, 2, grid, walk, 2, nullptr, NoKingWalk), 3);
    EXPECT_EQ(walk[2], Sq("c3"));
    grid[Sq("c3")] = 1;
    // a1 to a5: five squares; a bound of 5 asks for something shorter and gets the bound back.
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 4, grid, walk, 0, nullptr, NoKingWalk), 5);
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 4, grid, walk, 0, nullptr, 5), 5);
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 4, grid, walk, 0, nullptr, 6), 5);
    // A closed target is never reached (a short limit: without a walk every open walk is tried).
    board.PliesLeft = 9;
    grid[Sq("a5")] = 0;
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 4, grid, walk, 0, nullptr, NoKingWalk), NoKingWalk);
    // Ties go to the first walk in the order of preference: towards the target, a file step first;
    // straight up a file the file step is taken towards the h-file.
    for (u8& g : grid) g = 1;
    EXPECT_EQ(FindKingPath(board, 0, 0, 2, 2, grid, walk, 0, nullptr, NoKingWalk), 3);
    EXPECT_EQ(walk[1], Sq("b2"));
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 2, grid, walk, 0, nullptr, NoKingWalk), 3);
    EXPECT_EQ(walk[1], Sq("b2"));
    EXPECT_EQ(FindKingPath(board, 4, 4, 4, 2, grid, walk, 0, nullptr, NoKingWalk), 3);
    EXPECT_EQ(walk[1], Sq("f4"));
    grid[Sq("f4")] = 0;
    EXPECT_EQ(FindKingPath(board, 4, 4, 4, 2, grid, walk, 0, nullptr, NoKingWalk), 3);
    EXPECT_EQ(walk[1], Sq("e4"));
}

TEST(KingPathSearch, PliesLimitAndDeepening)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TFenBoard position("4k3/8/8/8/8/8/8/4K3 w - -", 5);
    TChessboard& board = *position;
    ASSERT_EQ(board.PliesLeft, 5);  // three squares, and the target one beyond
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    s.DeepeningNesting = 0;
    s.DepthReduction = 2;
    u8 walk[64];
    EXPECT_EQ(FindKingPath(board, 0, 0, 3, 0, grid, walk, 0, nullptr, NoKingWalk), 4);
    EXPECT_EQ(FindKingPath(board, 0, 0, 4, 0, grid, walk, 0, nullptr, NoKingWalk), NoKingWalk);
    // Inside an iterative deepening that cut two full moves: walks of up to six squares.
    s.DeepeningNesting = 1;
    EXPECT_EQ(FindKingPath(board, 0, 0, 5, 0, grid, walk, 0, nullptr, NoKingWalk), 6);
    EXPECT_EQ(FindKingPath(board, 0, 0, 6, 0, grid, walk, 0, nullptr, NoKingWalk), NoKingWalk);
    s.DeepeningNesting = 0;
}

// From the twelfth square on, a walk that comes back next to one of its own earlier squares (not the one
// just before) is given up, unless the exit map has an entry for the earlier square. The first eleven
// squares stand in the buffer as the caller's part of the walk (depth 11).
TEST(KingPathSearch, DetoursFromTwelveSquares)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TChessboard board{};
    board.PliesLeft = 41;
    const char* prefix[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "b8", "c8", "d8", "e7"};
    u8 walk[64];
    const auto search = [&](const char* start, const char* target, const TKingExitMap* exits) {
        for (int i = 0; i < 11; ++i) walk[i] = (u8)Sq(prefix[i]);
        const int s = Sq(start), t = Sq(target);
        return FindKingPath(board, (u8)SquareFile(s), (u8)SquareRank(s), (u8)SquareFile(t), (u8)SquareRank(t), grid,
                            walk, 11, exits, NoKingWalk);
    };
    // e6 touches only e7 of the walk: no detour.
    EXPECT_EQ(search("e6", "e4", nullptr), 14);
    EXPECT_TRUE(IsValidWalk(grid, walk, 14, Sq("a1"), Sq("e4")));
    // d7 touches c8 and d8 as well as e7: given up.
    EXPECT_EQ(search("d7", "c5", nullptr), NoKingWalk);
    // The target test comes first: a detour that ends on the target is kept.
    EXPECT_EQ(search("d7", "d7", nullptr), 12);
    // With exit-map entries for both earlier squares the walk goes on (d7 c6 c5).
    TKingExitMap exits;
    TFieldList<23> anywhere;  // never consulted: the walk does not stand on c8 or d8 again
    anywhere.AddUnique(Sq("b7"));
    exits.Exits[(i8)Sq("c8")] = anywhere;
    EXPECT_EQ(search("d7", "c5", &exits), NoKingWalk);  // d8 has no entry yet
    exits.Exits[(i8)Sq("d8")] = anywhere;
    EXPECT_EQ(search("d7", "c5", &exits), 14);
    EXPECT_EQ(walk[12], Sq("c6"));
}

TEST(KingPathSearch, ExitMapRestrictsTheSteps)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TChessboard board{};
    board.PliesLeft = 21;
    u8 walk[64];
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 2, grid, walk, 0, nullptr, NoKingWalk), 3);
    // From a1 only to b1, and from b1 only to c1 and c2: a1 b1 c2 b3? no: c2 to a3 takes two steps.
    TKingExitMap exits;
    TFieldList<23> fromA1, fromB1;
    fromA1.AddUnique(Sq("b1"));
    fromB1.AddUnique(Sq("c1"));
    fromB1.AddUnique(Sq("c2"));
    exits.Exits[(i8)Sq("a1")] = fromA1;
    exits.Exits[(i8)Sq("b1")] = fromB1;
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 2, grid, walk, 0, &exits, NoKingWalk), 5);  // a1 b1 c2 b3 a3
    EXPECT_EQ(walk[1], Sq("b1"));
    EXPECT_EQ(walk[2], Sq("c2"));
    // A copy of the map carries the entries.
    const TKingExitMap copy(exits);
    EXPECT_EQ(FindKingPath(board, 0, 0, 0, 2, grid, walk, 0, &copy, NoKingWalk), 5);
    EXPECT_EQ(copy.Lock.Readers.load(), 0);
}

TEST(KingPathSearch, SquaresGuardedByBlackPawns)
{
    struct TCase {
        const char* Name;
        const char* Pawns;  // black pawns
        const char* Open;   // squares open with 1 (the start square a1 is not looked at)
        u8 Expected;
    };
    // The king on a1 walks to c3 over b2, which is marked 255: pawns on a3 and c3 would guard it.
    const TCase cases[] = {
        {"no pawn: open", "", "c3", 3},
        {"pawn on a3 not walked over", "a3", "c3", NoKingWalk},
        {"pawn on the target c3, not walked over yet", "c3", "c3", NoKingWalk},
        {"pawn on a3 walked over first", "a3", "a2 a3 c3", 5},  // a1 a2 a3 b2 c3
    };
    for (const TCase& c : cases) {
        u8 grid[64] = {};
        TChessboard board{};
        board.PliesLeft = 21;
        grid[Sq("b2")] = KingWalkPawnGuarded;
        SetSquares(grid, c.Open, 1);
        SetSquares(board.Fields, c.Pawns, BPAWN);
        u8 walk[64];
        EXPECT_EQ(FindKingPath(board, 0, 0, 2, 2, grid, walk, 0, nullptr, NoKingWalk), c.Expected) << c.Name;
    }
    // Both diagonals guarded: b3 is entered only after a4 and c4 (b2 a3 a4 b4 c4 b3).
    u8 grid[64] = {};
    TChessboard board{};
    board.PliesLeft = 21;
    board.Fields[Sq("a4")] = BPAWN;
    board.Fields[Sq("c4")] = BPAWN;
    grid[Sq("b3")] = KingWalkPawnGuarded;
    SetSquares(grid, "a1 a2 a3 a4 b4 c4 c3 c2", 1);
    u8 walk[64];
    EXPECT_EQ(FindKingPath(board, 1, 1, 1, 2, grid, walk, 0, nullptr, NoKingWalk), 6);
    EXPECT_TRUE(IsValidWalk(grid, walk, 6, Sq("b2"), Sq("b3")));
    EXPECT_TRUE(std::find(walk, walk + 6, Sq("a4")) != walk + 6 && std::find(walk, walk + 6, Sq("c4")) != walk + 6);
    // Only c4 guards: b2 c3 c4 b3.
    board.Fields[Sq("a4")] = EMPTY;
    grid[Sq("a4")] = 0;
    EXPECT_EQ(FindKingPath(board, 1, 1, 1, 2, grid, walk, 0, nullptr, NoKingWalk), 4);
}

TEST(KingPathSearch, StopAndSkip)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TProblemContext problem;
    TFenBoard position("4k3/8/8/8/8/8/8/4K3 w - -", 21);
    TChessboard& board = *position;
    board.Problem = &problem;
    u8 walk[64];
    EXPECT_EQ(FindKingPath(board, 0, 0, 7, 7, grid, walk, 0, nullptr, NoKingWalk), 8);
    // A stop for another thread does not concern this one.
    board.PlyStack->SearchState.Data.ContextNumber = 3;
    problem.SolveState.Target.store(4);
    problem.SolveState.State.store(SS_STOP);
    EXPECT_EQ(FindKingPath(board, 0, 0, 7, 7, grid, walk, 0, nullptr, NoKingWalk), 8);
    problem.SolveState.Target.store(3);
    EXPECT_EQ(FindKingPath(board, 0, 0, 7, 7, grid, walk, 0, nullptr, NoKingWalk), NoKingWalk);
    // Start on the target: answered before the poll.
    EXPECT_EQ(FindKingPath(board, 7, 7, 7, 7, grid, walk, 0, nullptr, NoKingWalk), 1);
    // A skip ends the walk only in nodes below the skip depth.
    problem.SolveState.State.store(SS_SKIPMOVE);
    problem.SolveState.SkipDepth.store(21);
    EXPECT_EQ(FindKingPath(board, 0, 0, 7, 7, grid, walk, 0, nullptr, NoKingWalk), 8);
    problem.SolveState.SkipDepth.store(23);
    EXPECT_EQ(FindKingPath(board, 0, 0, 7, 7, grid, walk, 0, nullptr, NoKingWalk), NoKingWalk);
    problem.SolveState.State.store(SS_RUN);
    problem.SolveState.Target.store(SS_ALL_THREADS);
}

TEST(KingPathSearch, SafeFirstStepOfTheWhiteKing)
{
    u8 grid[64];
    for (u8& g : grid) g = 1;
    u8 walk[64], plainWalk[64];
    // The white king walks e1 to e5; the plain walk steps to f2 first (towards the h-file), then e3.
    // The first steps next to e3 are d2, e2, f2, tried in that order.
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* FirstStep;
    };
    const TCase cases[] = {
        // After Kd2, Ke2 or Kf2 the rook checks on the second or the third rank: the walk stays as found.
        {"rook on a3: every first step allows a check", "7k/8/8/8/8/r7/8/4K3 w - -", "f2"},
        // Kd2 stands in the rook's file, Ke2 and Kf2 allow Re8+ and Rf8+.
        {"rook on d8", "3r3k/8/8/8/8/8/8/4K3 w - -", "f2"},
        // Ke2 is illegal, and after Kd2 the light-squared bishop cannot check: d2.
        {"bishop on a6", "7k/8/b7/8/8/8/8/4K3 w - -", "d2"},
        // With Black to move the trials follow a black pass: the same answer.
        {"bishop on a6, Black to move", "7k/8/b7/8/8/8/8/4K3 b - -", "d2"},
        // Black to move and in check cannot pass: the walk stays as found.
        {"Black in check", "7k/8/b7/8/8/8/1B6/4K3 b - -", "f2"},
    };
    for (const TCase& c : cases) {
        TFenBoard position(c.Fen, 21);
        TChessboard& board = *position;
        const TChessboard before = board;
        ASSERT_EQ(FindKingPath(board, 4, 0, 4, 4, grid, plainWalk, 0, nullptr, NoKingWalk), 5) << c.Name;
        EXPECT_EQ(plainWalk[1], Sq("f2")) << c.Name;
        EXPECT_EQ(FindWhiteKingPathWithSafeFirstStep(board, 4, 0, 4, 4, grid, walk, 0, nullptr, NoKingWalk), 5) << c.Name;
        EXPECT_EQ(walk[1], Sq(c.FirstStep)) << c.Name;
        EXPECT_TRUE(std::equal(walk + 2, walk + 5, plainWalk + 2)) << c.Name;
        EXPECT_EQ(std::memcmp(&before, &board, sizeof(TChessboard)), 0) << c.Name;
    }
    TFenBoard position("7k/8/b7/8/8/8/8/4K3 w - -", 21);
    TChessboard& board = *position;
    // A walk of two squares is left alone.
    EXPECT_EQ(FindWhiteKingPathWithSafeFirstStep(board, 4, 0, 4, 1, grid, walk, 0, nullptr, NoKingWalk), 2);
    EXPECT_EQ(walk[1], Sq("e2"));
    // A single first step next to e3 (d2 and f2 closed) is not put to the test: Ke2 stays although the
    // bishop holds e2.
    SetSquares(grid, "d2 f2", 0);
    ASSERT_EQ(FindWhiteKingPathWithSafeFirstStep(board, 4, 0, 4, 4, grid, walk, 0, nullptr, NoKingWalk), 5);
    EXPECT_EQ(walk[1], Sq("e2"));
    SetSquares(grid, "d2 f2", 1);
    // From an empty start square e2 the king stands there for the trials (Kd3 illegal, Ke3 safe) and goes
    // back after.
    const TChessboard before = board;
    ASSERT_EQ(FindWhiteKingPathWithSafeFirstStep(board, 4, 1, 4, 5, grid, walk, 0, nullptr, NoKingWalk), 5);
    EXPECT_EQ(walk[1], Sq("e3"));
    EXPECT_EQ(std::memcmp(&before, &board, sizeof(TChessboard)), 0);
    // A start square that holds another figure: the plain walk.
    ASSERT_EQ(FindWhiteKingPathWithSafeFirstStep(board, 0, 5, 0, 1, grid, walk, 0, nullptr, NoKingWalk), 5);
    EXPECT_EQ(walk[1], Sq("b5"));
}

} // namespace

TEST(KingPathSearch, IslandFieldsNextToTheTarget)
{
    TFenBoard position("7k/8/8/8/8/8/8/4K3 w - -", 21);
    u8 grid[64];
    for (u8& g : grid) g = 1;
    TFieldList<23> out;
    out.AddUnique(Sq("a8"));  // cleared first
    // From e1 towards e3: the neighbours one step from e3, file offset outer, rank offset inner.
    CollectIslandFieldsNextToTarget(*position, out, Sq("e1"), Sq("e3"), grid);
    ASSERT_EQ(out.Count, 3);
    EXPECT_EQ(out.Fields[0], Sq("d2"));
    EXPECT_EQ(out.Fields[1], Sq("e2"));
    EXPECT_EQ(out.Fields[2], Sq("f2"));
    // A closed square and one open only once a guarding pawn is taken (255, negative as a signed byte)
    // are not on the island.
    SetSquares(grid, "d2", 0);
    SetSquares(grid, "f2", KingWalkPawnGuarded);
    CollectIslandFieldsNextToTarget(*position, out, Sq("e1"), Sq("e3"), grid);
    ASSERT_EQ(out.Count, 1);
    EXPECT_EQ(out.Fields[0], Sq("e2"));
    // In the corner only the squares on the board are looked at.
    CollectIslandFieldsNextToTarget(*position, out, Sq("a1"), Sq("c2"), grid);
    ASSERT_EQ(out.Count, 2);
    EXPECT_EQ(out.Fields[0], Sq("b1"));
    EXPECT_EQ(out.Fields[1], Sq("b2"));
}
