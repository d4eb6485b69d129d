// Stop, pause and skip requests reach a running core search: from another thread while it runs
// (stop, pause, resume, requests aimed at another thread), and from the search's own progress point
// for the skip, where the moment of the request is fixed and the order of the moves can be checked.
#include <atomic>
#include <thread>

#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "problems/SolveState.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/ThreadWaits.h"

namespace {

// The opening position has no mate in nine: a search that runs for hours unless it is stopped (rook against
// king, which the register answers in a second or two, would end by itself).
constexpr const char* LongSearchFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";
constexpr int LongSearchMoves = 9;
// Nodes a search may still count after a pause before its next poll holds it: far more than lie between
// two polls, far fewer than a search that was not held counts.
constexpr u64 NodesAfterPause = 100'000;

// The whole root searched on a thread of its own. The waits are for events only: a search that never
// stops leaves the test to the run's time limit. A test that ends early stops the search itself.
class TRunningSearch {
public:
    explicit TRunningSearch(TChessboard& root)
        : Root(root), Thread([this, &root] {
              Result = FindMate<SM_SOLVE, false>(root, true);
              Done.store(true);
          })
    {
    }
    ~TRunningSearch()
    {
        if (!Done.load()) Root.Problem->SolveState.StopAllThreads();
        Thread.join();
    }
    bool IsDone() const { return Done.load(); }
    void WaitUntilDone() const
    {
        WaitUntil([this] { return Done.load(); });
    }
    TSearchResult Result = SR_NOANSWER;

private:
    TChessboard& Root;
    std::atomic<bool> Done{false};
    std::thread Thread;
};

// Returns once the counter has moved past `from`.
void WaitUntilCounterMovesPast(const TProblemContext& problem, u64 from)
{
    WaitUntil([&] { return problem.NodeCounter.load() > from; });
}

class SearchControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(P.SetUp(LongSearchFen, LongSearchMoves, error)) << error;
        SetTemporaryRegisterBucketCount(P.Problem, 1u << 16);
        P.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
    }
    TSearchProblem P;
};

TEST_F(SearchControl, StopEndsTheSearchWithNoMateAndStoresNothingForTheRoot)
{
    TRunningSearch search(P.Root());
    WaitUntilCounterMovesPast(P.Problem, 0);
    WaitUntilCounterMovesPast(P.Problem, P.Problem.NodeCounter.load());
    ASSERT_FALSE(search.IsDone());
    P.Problem.SolveState.RequestStop();
    search.WaitUntilDone();
    EXPECT_EQ(search.Result, SR_NOMATE);
    EXPECT_EQ(P.Problem.SolveState.StopRequested.load(), 1);
    // A node that leaves because of the stop has not finished its question: no verdict is stored.
    EXPECT_EQ(P.Problem.TemporaryRegister->Find(P.Root().PliesLeft, P.Root(), 0, 0), SR_NOANSWER);
}

TEST_F(SearchControl, PauseHoldsTheSearchAndResumeLetsItGoOn)
{
    TRunningSearch search(P.Root());
    WaitUntilCounterMovesPast(P.Problem, 0);
    const u64 atPause = P.Problem.NodeCounter.load();
    ASSERT_TRUE(P.Problem.SolveState.Pause(SS_ALL_THREADS));
    const auto count = [&] { return P.Problem.NodeCounter.load(); };
    ASSERT_TRUE(WaitUntilCountStandsStill(count, atPause, NodesAfterPause)) << "the search went on while paused";
    const u64 paused = count();
    EXPECT_FALSE(search.IsDone());
    // A stop reaches a paused search too, but first the resume must let it go on.
    ASSERT_TRUE(P.Problem.SolveState.Resume());
    WaitUntilCounterMovesPast(P.Problem, paused);
    P.Problem.SolveState.StopAllThreads();
    search.WaitUntilDone();
    EXPECT_EQ(search.Result, SR_NOMATE);
}

TEST_F(SearchControl, StopReachesAPausedSearch)
{
    TRunningSearch search(P.Root());
    WaitUntilCounterMovesPast(P.Problem, 0);
    const u64 atPause = P.Problem.NodeCounter.load();
    ASSERT_TRUE(P.Problem.SolveState.Pause(SS_ALL_THREADS));
    ASSERT_TRUE(WaitUntilCountStandsStill([&] { return P.Problem.NodeCounter.load(); }, atPause, NodesAfterPause));
    P.Problem.SolveState.RequestStop();
    search.WaitUntilDone();
    EXPECT_EQ(search.Result, SR_NOMATE);
}

// Requests aimed at another thread's context number leave this thread running; a stop widened to
// all threads then reaches it.
TEST_F(SearchControl, RequestsForAnotherThreadLeaveThisOneRunning)
{
    const u16 other = (u16)(P.State().ContextNumber + 7);
    TRunningSearch search(P.Root());
    WaitUntilCounterMovesPast(P.Problem, 0);
    // A pause or a stop that held or ended this thread would leave the waits below to the run's time limit,
    // or end the search before the count moved.
    ASSERT_TRUE(P.Problem.SolveState.Pause(other));
    const u64 atPause = P.Problem.NodeCounter.load();
    WaitUntil([&] { return P.Problem.NodeCounter.load() > atPause + NodesAfterPause || search.IsDone(); });
    EXPECT_FALSE(search.IsDone()) << "a pause for another thread ended this one";
    ASSERT_TRUE(P.Problem.SolveState.Resume());
    ASSERT_TRUE(P.Problem.RaiseSolveState(SS_STOP, other));
    const u64 atStop = P.Problem.NodeCounter.load();
    WaitUntil([&] { return P.Problem.NodeCounter.load() > atStop + NodesAfterPause || search.IsDone(); });
    EXPECT_FALSE(search.IsDone()) << "a stop for another thread ended this one";
    ASSERT_TRUE(P.Problem.RaiseSolveState(SS_STOP, SS_ALL_THREADS));
    search.WaitUntilDone();
    EXPECT_EQ(search.Result, SR_NOMATE);
}

// The skip request is raised from a progress point (the node two plies below the root) inside the
// line of one chosen first move and aimed at the root's depth: the lines below the root leave at
// once, storing nothing, and the root puts that first move off and goes on with the next one.
struct TSkipProbe {
    TProblemContext* Problem = nullptr;
    std::string SkippedMove;
    u16 SkipDepth = 0;
    u8 SkipMode = 0;
    bool Requested = false;
    std::vector<std::string> FirstMoves;  // in the order their lines reached a progress point, and "skip"
};
TSkipProbe SkipProbe;

void RecordFirstMoveAndRequestSkip(const TChessboard* board, unsigned long long)
{
    if (!board || !board->Parent) return;
    const std::string move = MoveName(board->Parent->LastMove);
    if (SkipProbe.FirstMoves.empty() || SkipProbe.FirstMoves.back() != move) SkipProbe.FirstMoves.push_back(move);
    if (!SkipProbe.Requested && move == SkipProbe.SkippedMove) {
        SkipProbe.Requested = true;
        EXPECT_TRUE(SkipProbe.Problem->SolveState.RequestSkip(SS_ALL_THREADS, SkipProbe.SkipDepth, SkipProbe.SkipMode));
        SkipProbe.FirstMoves.push_back("skip");
    }
}

struct TSkipCase {
    const char* Fen;
    const char* SkippedMove;
    u8 Mode;
    TSearchResult Expected;    // of the search that serves the skip
    TSearchResult TrueAnswer;  // of the position
    const char* Order;  // first moves in the order their lines reach a progress point
};

class SkipRequest : public ::testing::TestWithParam<TSkipCase> {};

TEST_P(SkipRequest, PutsOffTheRootMoveAndStoresNoVerdictOfTheCutLine)
{
    const TSkipCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, 6, error)) << error;
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
    TChessboard& root = p.Root();
    // The lines must reach their progress points: the quicker-mate analysis of the defender node would
    // prove the short mates of these roots before any line gets there.
    p.State().QuickerMateOff = 1;
    SkipProbe = TSkipProbe{&p.Problem, c.SkippedMove, root.PliesLeft, c.Mode, false, {}};
    const TGlobalGuard progressHook(ProgressCallback, RecordFirstMoveAndRequestSkip);
    const TSearchResult r = FindMate<SM_SOLVE, false>(root, true);
    EXPECT_TRUE(SkipProbe.Requested);
    EXPECT_EQ(r, c.Expected);
    EXPECT_EQ(p.Problem.SolveState.GetState(), SS_RUN) << "the skip was not served";
    std::string order;
    for (const std::string& m : SkipProbe.FirstMoves) order += (order.empty() ? "" : " ") + m;
    EXPECT_EQ(order, c.Order);
    // Skip mode 0 drops the rest of the skipped move's search, so the root's answer rests on it and is
    // not stored; the next search of the position (a later pass) gets the true answer.
    if (c.Mode == 0) {
        EXPECT_NE(p.Problem.TemporaryRegister->Find(root.PliesLeft, root, 0, 0), SR_NOMATE);
    }
    EXPECT_EQ((FindMate<SM_SOLVE, false>(root, true)), c.TrueAnswer);
}

// Generation orders of the roots: g2g3 g2g4 h3g4 h3f5 a6a5 a6b5 a6b6 (no mate in six), and
// f6f5 f6e5 f6g5 f6e7 f6e6 f7f8q f7f8r f7f8b f7f8n (only f7f8r mates in six; f7f8q stalemates at
// once, and the register answers the lines of f7f8b and f7f8n before their progress points). Mode 0
// goes on with the next move, mode 1 searches the put-off move after it, mode 2 at the end.
constexpr const char* NoMateFen = "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1";
constexpr const char* RookPromotionFen = "8/5P1k/5K2/8/8/8/8/8 w - - 0 1";
INSTANTIATE_TEST_SUITE_P(
    Modes, SkipRequest,
    ::testing::Values(
        TSkipCase{NoMateFen, "g2g3", 0, SR_NOMATE, SR_NOMATE, "h3f5 g2g3 skip g2g4 a6b5 a6b6 a6a5 h3g4"},
        TSkipCase{NoMateFen, "g2g3", 1, SR_NOMATE, SR_NOMATE, "h3f5 g2g3 skip g2g4 g2g3 a6b5 a6b6 a6a5 h3g4"},
        TSkipCase{NoMateFen, "h3f5", 2, SR_NOMATE, SR_NOMATE, "h3f5 skip g2g3 g2g4 a6b5 a6b6 a6a5 h3g4 h3f5"},
        // The user skips the key: this search misses it, a later one must not.
        // The king's step to e7, free of any white figure below it, goes first, then the promotion.
        TSkipCase{RookPromotionFen, "f7f8r", 0, SR_NOMATE, SR_MATE, "f6e7 f7f8r skip f6f5 f6e5 f6g5 f6e6"},
        TSkipCase{RookPromotionFen, "f7f8r", 2, SR_MATE, SR_MATE, "f6e7 f7f8r skip f6f5 f6e5 f6g5 f6e6 f7f8r"}));

} // namespace
