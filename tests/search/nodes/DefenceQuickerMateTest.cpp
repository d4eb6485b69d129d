// The quicker-mate check of the best-defence analysis, in both of its modes: every mate it reports is
// proved again by the exact search (the ordinary node without special heuristics, on a problem of its
// own) on positions reached by seeded random play from corpus roots; with the full-depth setting it finds
// every mate within two plies less than the board has; it leaves the board, the ply stack's deepening
// fields and the counters as it found them (the counters set back to their entry values).
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/quickermate/DefenceQuickerMate.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

struct TRoot {
    const char* Fen;
    int N;
};

// Corpus roots without castling or en-passant rights, with a move more than the problem asks (room for
// quicker mates), and a few longer ones with little material.
std::vector<TRoot> Roots()
{
    std::vector<TRoot> roots;
    for (const TMateCase& c : kCorpusMates)
        if (std::string(c.Fen).find(" w - - ") != std::string::npos && c.N >= 2) roots.push_back({c.Fen, c.N + 1});
    const TRoot longer[] = {
        {"1Q6/8/8/1K6/8/8/1p6/1k6 w - - 0 1", 5},    {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 5},
        {"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5},  {"k4n2/2Q5/2K5/3B4/1q6/8/8/8 w - - 0 1", 5},
        {"3kr2q/6Q1/8/8/8/4R3/8/K7 w - - 0 1", 5},   {"kbQ1K3/p7/8/4n3/8/8/8/8 w - - 0 1", 5},
    };
    roots.insert(roots.end(), std::begin(longer), std::end(longer));
    return roots;
}

// The shortest mate of the exact search on a problem of its own, in moves, up to `moves`; 0 none.
int ShortestMateByExactSearch(const TChessboard& board, int moves)
{
    for (int k = 1; k <= moves; ++k) {
        TSearchProblem exact;
        std::string error;
        if (!exact.SetUp(FieldsText(board) + " - - 0 1", k, error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        if (exact.Root().Heur != 0) {
            ADD_FAILURE() << "the reference search runs without special heuristics";
            return 0;
        }
        if (FindMate<SM_SOLVE, false>(exact.Root(), true) > 0) return k;
    }
    return 0;
}

TChessboard* PlayRandomMove(TChessboard& board, std::mt19937& random)
{
    TMove moves[MaxMovesPerPosition];
    const bool white = board.IsWhiteToMove();
    const u8 n = white ? GenerateFullWhiteMoveList(board, moves) : GenerateFullBlackMoveList(board, moves);
    if (n == 0) return nullptr;
    const int start = (int)(random() % n);
    for (int k = 0; k < n; ++k) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[(start + k) % n];
        if (white ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) > 0) return &child;
    }
    return nullptr;
}

// The positions a defender loop hands to the check: White to move after a Black reply, at least two plies
// below the root, reached by random play.
template <typename Visit>
void ForSampledPositions(unsigned seed, int perRoot, Visit visit)
{
    std::mt19937 random(seed);
    for (const TRoot& root : Roots()) {
        for (int sample = 0; sample < perRoot; ++sample) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(root.Fen, root.N, error)) << error;
            TChessboard* board = &p.Root();
            const int plies = 2 + 2 * (int)(random() % 2);
            for (int k = 0; k < plies && board; ++k) board = PlayRandomMove(*board, random);
            if (!board || board->PliesLeft < 3) continue;
            visit(p, *board);
        }
    }
}

// What the check must leave as it found it.
struct TEntry {
    TChessboard Board;
    u8 Nesting;
    i16 Reduction, Allowance;
    u64 Nodes, DefenceNodes, Tally;
    TEntry(TSearchProblem& p, const TChessboard& board)
        : Board(board), Nesting(p.State().DeepeningNesting), Reduction(p.State().DepthReduction),
          Allowance(p.State().AdditionalMovesAllowance), Nodes(p.Problem.NodeCounter.load()),
          DefenceNodes(p.Problem.DefenceNodeCounter.load()), Tally(ThreadNodeTally)
    {
    }
    void ExpectSame(TSearchProblem& p, const TChessboard& board, int mode) const
    {
        EXPECT_EQ(0, std::memcmp(&Board, &board, sizeof board)) << "mode " << mode << ", the board was changed: " << FieldsText(board);
        EXPECT_EQ(p.State().DeepeningNesting, Nesting) << mode;
        EXPECT_EQ(p.State().DepthReduction, Reduction) << mode;
        EXPECT_EQ(p.State().AdditionalMovesAllowance, Allowance) << mode;
        EXPECT_EQ(p.Problem.NodeCounter.load(), Nodes) << mode;
        EXPECT_EQ(ThreadNodeTally, Tally) << mode;
        // Mode 1 leaves the defence nodes of its mode-2 searches counted.
        if (mode == SM_DEFENCE) {
            EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), DefenceNodes);
        }
    }
};

bool Check(int mode, TChessboard& board)
{
    return mode == SM_DEFENCEROOT ? CheckQuickerMateInDefenceAnalysis<SM_DEFENCEROOT>(board)
                                  : CheckQuickerMateInDefenceAnalysis<SM_DEFENCE>(board);
}

TEST(DefenceQuickerMate, EveryReportedMateIsProvedByTheExactSearch)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        int asked = 0, mated = 0;
        ForSampledPositions(4140 + mode, 6, [&](TSearchProblem& p, TChessboard& board) {
            ++asked;
            const TEntry entry(p, board);
            const bool mate = Check(mode, board);
            entry.ExpectSame(p, board, mode);
            if (!mate) return;
            ++mated;
            EXPECT_NE(ShortestMateByExactSearch(board, (board.PliesLeft + 1) / 2), 0)
                << "mode " << mode << ": " << FieldsText(board) << " within " << board.PliesLeft << " plies";
        });
        EXPECT_GT(asked, 40) << mode;
        EXPECT_GT(mated, 5) << mode;
    }
}

// With the full-depth setting (the quicker-mate depth flag 0) the check deepens to two plies less than the
// board has: every mate the exact search finds within them is found.
TEST(DefenceQuickerMate, FullDepthSettingFindsEveryMateTwoPliesShort)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        int shortMates = 0;
        ForSampledPositions(4240 + mode, 4, [&](TSearchProblem& p, TChessboard& board) {
            if (board.PliesLeft < 5) return;
            const int within = (board.PliesLeft - 2 + 1) / 2;
            const int shortest = ShortestMateByExactSearch(board, (board.PliesLeft + 1) / 2);
            p.Problem.DefenceAnalysisOption = 0;
            const TEntry entry(p, board);
            const bool mate = Check(mode, board);
            entry.ExpectSame(p, board, mode);
            if (shortest != 0 && shortest <= within) {
                ++shortMates;
                EXPECT_TRUE(mate) << "mode " << mode << ": " << FieldsText(board) << " mates in " << shortest;
            }
            if (mate) {
                EXPECT_NE(shortest, 0) << "mode " << mode << ": " << FieldsText(board);
            }
        });
        EXPECT_GT(shortMates, 5) << mode;
    }
}

// Inside a depth-limited deepening of the thread the check answers false at once and touches nothing, not
// even the deepening nesting count.
TEST(DefenceQuickerMate, NothingInsideADepthLimitedDeepening)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        TSearchProblem p;
        std::string error;
        // Mate in one (Qb7); five plies to go.
        ASSERT_TRUE(p.SetUp("k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 3, error)) << error;
        TChessboard& board = p.Root();
        // A root board is fresh: the check looks as deep as the candidate evaluation did last.
        p.State().EvaluatorDepthCap = 9;
        ASSERT_TRUE(Check(mode, board)) << mode;
        p.State().MateProbeNesting = 1;
        const TEntry entry(p, board);
        EXPECT_FALSE(Check(mode, board)) << mode;
        entry.ExpectSame(p, board, mode);
        p.State().MateProbeNesting = 0;
    }
}

// On a fresh board (the root, or a line the special-heuristics test kept) the check looks no deeper than the
// candidate evaluation did: with its depth 0 nothing is searched and the mate in one stays unseen.
TEST(DefenceQuickerMate, AFreshBoardLooksNoDeeperThanTheEvaluation)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        for (const u16 cap : {0, 1}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp("k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 3, error)) << error;
            TChessboard& board = p.Root();
            p.State().EvaluatorDepthCap = cap;
            const TEntry entry(p, board);
            EXPECT_EQ(Check(mode, board), cap != 0) << "mode " << mode << ", cap " << cap;
            entry.ExpectSame(p, board, mode);
        }
    }
}

// The check sets the counters back to their entry values in one exchange (so what another thread counted
// while the check ran leaves them as well): after the check they read as before it.
TEST(DefenceQuickerMate, CountersComeBackToTheirEntryValues)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 5, error)) << error;
        std::mt19937 random(7);
        TChessboard* board = PlayRandomMove(p.Root(), random);
        ASSERT_NE(board, nullptr);
        board = PlayRandomMove(*board, random);
        ASSERT_NE(board, nullptr);
        p.Problem.NodeCounter.store(1000);
        p.Problem.DefenceNodeCounter.store(500);
        const u64 tally = ThreadNodeTally;
        Check(mode, *board);
        EXPECT_EQ(ThreadNodeTally, tally) << mode;
        EXPECT_EQ(p.Problem.NodeCounter.load(), 1000u) << mode;
        EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 500u) << mode;
    }
}

// What another thread counts while the check runs: the phase hook, which the outermost check calls once it
// has read the counters, adds it.
void CountNodesOfAnotherThread(TProblemContext& problem, TSolvePhase phase)
{
    if (phase != TSolvePhase::QuickerMate) return;
    problem.NodeCounter.fetch_add(77);
    problem.DefenceNodeCounter.fetch_add(33);
}

// Every exit of the check sets the counters back to their entry values, the one after a loop that ran no
// search (evaluation depth 0) as well as the mate and the no-mate after a search: what another thread
// counted meanwhile leaves them too.
TEST(DefenceQuickerMate, EveryExitDropsWhatOtherThreadsCountedMeanwhile)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        u16 Cap;
        bool Mate;
    };
    const TCase cases[] = {
        {"no search", "k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 0, false},
        {"a mate", "k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 1, true},
        {"no mate after a search", "k7/8/8/8/8/8/8/K6R w - - 0 1", 1, false},
    };
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", mode " + std::to_string(mode));
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
            TChessboard& board = p.Root();
            p.State().EvaluatorDepthCap = c.Cap;
            p.Problem.PhaseHook = CountNodesOfAnotherThread;
            p.Problem.NodeCounter.store(1000);
            p.Problem.DefenceNodeCounter.store(500);
            const u64 tally = ThreadNodeTally;
            EXPECT_EQ(Check(mode, board), c.Mate);
            p.Problem.PhaseHook = nullptr;
            EXPECT_EQ(p.Problem.NodeCounter.load(), 1000u);
            EXPECT_EQ(ThreadNodeTally, tally);
            if (mode == SM_DEFENCE) {
                EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 500u);
            }
        }
    }
}

} // namespace
