// The engine's progress reports as the window receives them: throttled full updates, thread numbering, the
// line under search, and the repaint request that replaces painting from engine threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/ProgressLine.h"
#include "search/searchstate/SearchResult.h"
#include "searchthreads/SolveWorkerThread.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "tests/support/TestBoards.h"

namespace {

int ShownId = 1;
std::atomic<int> RepaintRequests{0};

// One search thread's line: a problem of its own (all have id 1), its root and two plies below it.
struct TReportingThread {
    TFenProblem Fen;
    TChessboard AfterWhite{};
    TChessboard AfterBlack{};
    // The board the thread hands to the progress hook: the node searching Kg1-g2, whose line ends above it.
    TChessboard Reported{};

    explicit TReportingThread(u64 nodes = 0)
    {
        std::string error;
        EXPECT_TRUE(Fen.SetUp("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 3, error)) << error;
        TChessboard& root = Root();
        AfterWhite = root;
        AfterWhite.Parent = &root;
        TMove white{Sq("a1"), Sq("a7"), 0, 0};
        EXPECT_TRUE(AfterWhite.MakeWhiteMoveForGUI(&white));
        AfterBlack = AfterWhite;
        AfterBlack.Parent = &AfterWhite;
        TMove black{Sq("g8"), Sq("f8"), 0, 0};
        EXPECT_EQ(AfterBlack.MakeBlackMoveForGUI(&black), 1);
        Reported = AfterBlack;
        Reported.Parent = &AfterBlack;
        TMove next{Sq("g1"), Sq("g2"), 0, 0};
        EXPECT_TRUE(Reported.MakeWhiteMoveForGUI(&next));
        Fen.Problem().NodeCounter = nodes;
    }
    TChessboard& Root() { return *Fen.Problem().StartBoard; }
    u64 Key() const { return PlyStackThreadKey(AfterBlack.PlyStack); }
};

class ProgressDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShownId = 1;
        SetShownProblemQuery([](int& id) {
            id = ShownId;
            return true;
        });
        SetPanelRepaintHook([] { ++RepaintRequests; });
        BeginProblemProgress(1);
        // The tests' own clock starts anew; a solve's first report passes the time test by the real clock.
        ProgressDisplay.LastUpdateTick = 0;
        SetStatusText(L"");
        RepaintRequests = 0;
    }
    void TearDown() override
    {
        SetShownProblemQuery(nullptr);
        SetPanelRepaintHook(nullptr);
    }
    static u64 ShownNodes()
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        return ProgressDisplay.ShownNodes;
    }
    static std::map<u64, u16> Numbers()
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProgressLock());
        return ProgressDisplay.ThreadNumbers[1];
    }
};

TEST_F(ProgressDisplayTest, FullUpdatesComeAtMostEvery500Ms)
{
    TReportingThread thread(100);
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10000);
    EXPECT_EQ(ShownNodes(), 100u);
    EXPECT_EQ(RepaintRequests.load(), 1);
    thread.Fen.Problem().NodeCounter = 200;
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10499);
    EXPECT_EQ(ShownNodes(), 100u);
    EXPECT_EQ(RepaintRequests.load(), 1);
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10500);
    EXPECT_EQ(ShownNodes(), 200u);
    EXPECT_EQ(RepaintRequests.load(), 2);
    EXPECT_EQ(ProgressDisplay.bStatusOnly, 0);
}

TEST_F(ProgressDisplayTest, ARootReportNeitherNumbersNorDelaysTheNextReport)
{
    TReportingThread thread(5);
    UpdateProgressDisplay(&thread.Root(), 0, 10000);
    EXPECT_TRUE(Numbers().empty());
    EXPECT_EQ(ProgressDisplay.LastUpdateTick.load(), 0u);
    thread.Fen.Problem().NodeCounter = 6;
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10001);
    EXPECT_EQ(ShownNodes(), 6u);
    EXPECT_EQ(Numbers().size(), 1u);
}

TEST_F(ProgressDisplayTest, ReportsOfAnotherProblemChangeNothing)
{
    TReportingThread thread(77);
    ShownId = 2;
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10000);
    EXPECT_NE(ShownNodes(), 77u);
    EXPECT_EQ(RepaintRequests.load(), 0);
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(ProgressDisplayTest, ThreadsAreNumberedInTheOrderOfTheirFirstReportAndLeaveAtTheirEnd)
{
    TReportingThread a, b, c;
    UpdateProgressDisplay(&b.AfterBlack, 0, 10000);
    UpdateProgressDisplay(&a.AfterBlack, 0, 10600);
    UpdateProgressDisplay(&c.AfterBlack, 0, 11200);
    std::map<u64, u16> numbers = Numbers();
    EXPECT_EQ(numbers[b.Key()], 1);
    EXPECT_EQ(numbers[a.Key()], 2);
    EXPECT_EQ(numbers[c.Key()], 3);
    UpdateProgressDisplay(nullptr, 12345, 11300);  // never numbered: nothing changes
    EXPECT_EQ(Numbers().size(), 3u);
    UpdateProgressDisplay(nullptr, a.Key(), 11300);
    numbers = Numbers();
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers.count(a.Key()), 0u);
}

TEST_F(ProgressDisplayTest, AWatchedThreadThatNobodyHoldsIsNeverShown)
{
    TReportingThread thread(40);
    ProgressDisplay.WatchedThread = 5;
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10000);
    UpdateProgressDisplay(&thread.AfterBlack, 0, 20000);
    EXPECT_NE(ShownNodes(), 40u);
    EXPECT_EQ(RepaintRequests.load(), 0);
    ProgressDisplay.WatchedThread = 1;  // the number this thread got
    UpdateProgressDisplay(&thread.AfterBlack, 0, 30000);
    EXPECT_EQ(ShownNodes(), 40u);
    ProgressDisplay.WatchedThread = 0xFFFF;
}

// The window's selector steps through all threads (0xFFFF) and 1..N; choosing a thread lets its next report
// through at once, however soon after the last full update, and the panel keeps only the status text until then.
TEST_F(ProgressDisplayTest, TheThreadSelectorStepsThroughAllThreadsAndShowsTheChosenOneAtOnce)
{
    const struct {
        u16 current;
        bool bForward;
        u16 expected;
    } steps[] = {{0xFFFF, true, 1}, {1, true, 2}, {4, true, 0xFFFF}, {0xFFFF, false, 4}, {1, false, 0xFFFF}, {3, false, 2}};
    for (const auto& step : steps) EXPECT_EQ(StepWatchedThread(step.current, step.bForward, 4), step.expected) << step.current;

    TProblemContext problem;
    problem.Threads = 4;
    problem.MultithreadingLevels = 2;
    EXPECT_EQ(GetWatchedThreadMaximum(problem), 16);
    problem.MultithreadingLevels = 0;
    EXPECT_EQ(GetWatchedThreadMaximum(problem), 1);

    TReportingThread thread(40);
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10000);  // numbered 1, shown
    TReportingThread other(70);
    UpdateProgressDisplay(&other.AfterBlack, 0, 10600);   // numbered 2, shown
    ASSERT_EQ(ShownNodes(), 70u);
    SelectWatchedThread(1, 10700);
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        EXPECT_EQ(ProgressDisplay.bStatusOnly, 1);
        EXPECT_TRUE(ProgressDisplay.MoveLines.empty());
    }
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10750);  // 150 ms after the last update: through all the same
    EXPECT_EQ(ShownNodes(), 40u);
    SelectWatchedThread(0xFFFF, 10800);
}

// A watched thread is chosen by its number alone: a scheduler worker's end replaces the search state shown last
// but moves no filter, so the reports of the worker's number are still the ones shown and no other thread's.
TEST_F(ProgressDisplayTest, TheWatchedThreadIsFilteredByItsNumberAlone)
{
    TReportingThread owner(10), worker(20), other(30);
    UpdateProgressDisplay(&owner.AfterBlack, 0, 10000);   // numbered 1
    UpdateProgressDisplay(&worker.AfterBlack, 0, 10600);  // numbered 2
    UpdateProgressDisplay(&other.AfterBlack, 0, 11200);   // numbered 3
    SelectWatchedThread(2, 11300);
    UpdateProgressDisplay(&worker.AfterBlack, 0, 11400);
    ASSERT_EQ(ShownNodes(), 20u);
    const TSearchState* ownerState = &owner.Root().PlyStack->SearchState;
    const TSearchState* workerState = &worker.Root().PlyStack->SearchState;
    EXPECT_EQ(ProgressDisplay.WatchedSource.load(), workerState);
    // Either way the source shown before comes back.
    EXPECT_EQ(RetargetWatchedSearchState(&other.Root().PlyStack->SearchState, ownerState), workerState);
    EXPECT_EQ(RetargetWatchedSearchState(workerState, ownerState), workerState);
    EXPECT_EQ(ProgressDisplay.WatchedSource.load(), ownerState);
    UpdateProgressDisplay(&owner.AfterBlack, 0, 12000);
    EXPECT_EQ(ShownNodes(), 20u) << "thread 1 is not the one watched";
    worker.Fen.Problem().NodeCounter = 21;
    UpdateProgressDisplay(&worker.AfterBlack, 0, 12600);
    EXPECT_EQ(ShownNodes(), 21u);
    EXPECT_EQ(ProgressDisplay.WatchedThread.load(), 2);
    SelectWatchedThread(0xFFFF, 13100);
}

// A worker started by another thread for moves of its node reports under the key of the first thread of its
// chain that was not handed over: with one multithreading level it takes that thread's number, also two
// hand-overs down, and only a thread of its own gets a number of its own.
TEST_F(ProgressDisplayTest, AHandedOverWorkerReportsUnderItsLaunchersNumber)
{
    TReportingThread owner, worker, deeper, other;
    for (TReportingThread* t : {&owner, &worker, &deeper, &other}) t->Fen.Problem().MultithreadingLevels = 1;
    TSearchStateData& w = worker.Root().PlyStack->SearchState.Data;
    w.HandOverLevel = 3;
    w.HandOverParent = &owner.Root().PlyStack->SearchState;
    w.HandOverParentKey = owner.Key();
    TSearchStateData& d = deeper.Root().PlyStack->SearchState.Data;
    d.HandOverLevel = 2;
    d.HandOverParent = &worker.Root().PlyStack->SearchState;
    d.HandOverParentKey = worker.Key();
    EXPECT_EQ(ReportingThreadKey(worker.AfterBlack), owner.Key());
    EXPECT_EQ(ReportingThreadKey(deeper.AfterBlack), owner.Key()) << "the chain is followed to its first thread";
    EXPECT_EQ(ReportingThreadKey(other.AfterBlack), other.Key());
    UpdateProgressDisplay(&owner.AfterBlack, 0, 10000);
    UpdateProgressDisplay(&worker.AfterBlack, 0, 10600);
    UpdateProgressDisplay(&deeper.AfterBlack, 0, 11200);
    UpdateProgressDisplay(&other.AfterBlack, 0, 11800);
    const std::map<u64, u16> numbers = Numbers();
    EXPECT_EQ(numbers, (std::map<u64, u16>{{owner.Key(), 1}, {other.Key(), 2}}));
    // The worker's end passes its own key, which was never numbered.
    UpdateProgressDisplay(nullptr, worker.Key(), 12000);
    EXPECT_EQ(Numbers(), numbers);
    // Watching number 1 shows the worker's reports too.
    SelectWatchedThread(1, 12100);
    worker.Fen.Problem().NodeCounter = 7;
    UpdateProgressDisplay(&worker.AfterBlack, 0, 12200);
    EXPECT_EQ(ShownNodes(), 7u);
    SelectWatchedThread(0xFFFF, 12300);
}

// With more than one multithreading level a thread is numbered by its context number above the deepest level's
// base (the thread cap for two levels), and a thread below it gets no number.
TEST_F(ProgressDisplayTest, DeepLevelThreadsAreNumberedByTheirContext)
{
    TReportingThread low, high;
    for (TReportingThread* t : {&low, &high}) {
        t->Fen.Problem().MultithreadingLevels = 2;
        t->AfterBlack.PlyStack->SearchState.Data.ThreadCap = 4;
    }
    low.AfterBlack.PlyStack->SearchState.Data.ContextNumber = 2;
    high.AfterBlack.PlyStack->SearchState.Data.ContextNumber = 6;
    UpdateProgressDisplay(&high.AfterBlack, 0, 10000);
    UpdateProgressDisplay(&low.AfterBlack, 0, 10600);
    std::map<u64, u16> numbers = Numbers();
    EXPECT_EQ(numbers[high.Key()], 3) << "6 - 4 + 1";
    EXPECT_EQ(numbers[low.Key()], 0);
}

// The line of a reported board leads from the root to the board's parent: the move that made the board
// itself is not in it, as in the console's progress line.
TEST_F(ProgressDisplayTest, TheLineUnderSearchRunsFromTheRootDown)
{
    TReportingThread thread;
    const std::vector<TProgressMoveLine> lines = BuildProgressMoveLines(thread.Reported);
    ASSERT_EQ(lines.size(), 2u) << "Kg1-g2, the reported board's own move, is no move of its line";
    EXPECT_EQ(lines[0].Text, "Ra1-a7");
    EXPECT_EQ(lines[0].PliesFromRoot, 1);
    EXPECT_EQ(lines[0].PlyIndex, 5);  // the root's plies: the node that played the move
    EXPECT_EQ(lines[1].Text, "Kg8-f8");
    EXPECT_EQ(lines[1].PliesFromRoot, 2);
    EXPECT_EQ(lines[1].PlyIndex, 4);
    char console[ProgressLineSize];
    FormatProgressLine(thread.Reported, console);
    EXPECT_NE(std::string(console).find(", 5. Ra1-a7, Kg8-f8, "), std::string::npos) << console;
    EXPECT_EQ(std::string(console).find("g1"), std::string::npos) << console;

    const std::vector<TProgressMoveLine> above = BuildProgressMoveLines(thread.AfterBlack);
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].Text, "Ra1-a7");
    EXPECT_TRUE(BuildProgressMoveLines(thread.AfterWhite).empty()) << "one ply below the root: its parent is the root";
    EXPECT_TRUE(BuildProgressMoveLines(thread.Root()).empty());
}

TEST_F(ProgressDisplayTest, AStatusTextShowsAloneUntilTheNextFullUpdate)
{
    TReportingThread thread(3);
    UpdateProgressDisplay(&thread.AfterBlack, 0, 10000);
    EXPECT_EQ(ProgressDisplay.bStatusOnly, 0);
    EXPECT_FALSE(ProgressDisplay.MoveLines.empty());
    SetStatusText(L"Stop pending...");
    EXPECT_EQ(ProgressDisplay.bStatusOnly, 1);
    EXPECT_TRUE(ProgressDisplay.MoveLines.empty());
    EXPECT_EQ(GetStatusText(), L"Stop pending...");
}

}  // namespace

namespace {

// The moves box of a line: the moves of its node as the reporting thread had them, copied when it reported,
// not a pointer into that thread's search; lines of another thread's ply stack get none.
TEST_F(ProgressDisplayTest, ALineCarriesACopyOfItsNodesMoves)
{
    TReportingThread thread;
    TChessboard& root = thread.Root();
    TSearchStateData& d = root.PlyStack->SearchState.Data;
    TMove moves[3] = {{Sq("a1"), Sq("a8"), 0, 0}, {Sq("a1"), Sq("a7"), 0, 0}, {Sq("g1"), Sq("f2"), 0, 0}};
    const u16 ply = root.PliesLeft;
    d.MoveList[ply] = moves;
    d.MoveCount[ply] = 3;
    d.MoveIndex[ply] = 1;
    d.ReplyIndex[ply] = 2;
    UpdateProgressDisplay(&thread.Reported, 0, 10000);
    d.MoveList[ply] = nullptr;
    moves[0].To = Sq("a2");  // the node goes on: the copy stays as it was reported
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    ASSERT_EQ(ProgressDisplay.MoveLines.size(), 2u);
    const TProgressMoveLine& first = ProgressDisplay.MoveLines[0];
    ASSERT_EQ(first.PlyIndex, ply);
    ASSERT_EQ(first.PlyMoves.size(), 3u);
    EXPECT_EQ(first.PlyMoves[0].To, Sq("a8"));
    EXPECT_EQ(first.PlyCurrent, 1);
    EXPECT_EQ(first.PlyLimit, 2);
    EXPECT_TRUE(ProgressDisplay.MoveLines[1].PlyMoves.empty()) << "no list was published at the reply's ply";

    // A line above the reporting thread's own search root: its board is another stack's.
    TReportingThread other;
    TChessboard child = thread.Reported;
    child.Parent = &thread.AfterBlack;
    child.PlyStack = other.Root().PlyStack;
    d.MoveList[ply] = moves;
    ProgressDisplay.MoveLines.clear();
    UpdateProgressDisplay(&child, 0, 20000);
    for (const TProgressMoveLine& line : ProgressDisplay.MoveLines) EXPECT_TRUE(line.PlyMoves.empty());
    d.MoveList[ply] = nullptr;
}

// A line above the root of a worker that another thread started takes its box from that thread's search state,
// when the node that handed the worker its moves lies below the line's ply; a thread that no other thread
// started, or a hand-over at or above the line's ply, gives the line none.
TEST_F(ProgressDisplayTest, ALineAboveAHandedOverWorkerTakesItsBoxFromTheLauncher)
{
    TReportingThread thread, other;
    TChessboard& root = thread.Root();
    TSearchStateData& d = root.PlyStack->SearchState.Data;
    TMove moves[2] = {{Sq("a1"), Sq("a8"), 0, 0}, {Sq("a1"), Sq("a7"), 0, 0}};
    const u16 ply = root.PliesLeft;
    d.MoveList[ply] = moves;
    d.MoveCount[ply] = 2;
    d.MoveIndex[ply] = 1;
    // The worker's node: its parents lie in the launching thread's stack.
    TChessboard child = thread.Reported;
    child.Parent = &thread.AfterBlack;
    child.PlyStack = other.Root().PlyStack;
    TSearchStateData& w = other.Root().PlyStack->SearchState.Data;
    const struct {
        u16 handOverLevel;
        bool bParent;
        bool shown;
    } cases[] = {{0, false, false}, {(u16)(ply - 2), true, true}, {ply, true, false}};
    for (const auto& c : cases) {
        w.HandOverLevel = c.handOverLevel;
        w.HandOverParent = c.bParent ? &root.PlyStack->SearchState : nullptr;
        w.HandOverParentKey = c.bParent ? thread.Key() : 0;
        ProgressDisplay.LastUpdateTick = 0;
        UpdateProgressDisplay(&child, 0, 10000);
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        ASSERT_EQ(ProgressDisplay.MoveLines.size(), 2u);
        const TProgressMoveLine& first = ProgressDisplay.MoveLines[0];
        EXPECT_EQ(first.PlyMoves.size(), c.shown ? 2u : 0u) << "hand-over at " << c.handOverLevel;
        if (c.shown) EXPECT_EQ(first.PlyCurrent, 1);
    }
    w.HandOverLevel = 0;
    w.HandOverParent = nullptr;
    w.HandOverParentKey = 0;
    d.MoveList[ply] = nullptr;
    d.MoveCount[ply] = 0;
}

// In a solve on several levels a line's moves box belongs to the level that searched it: the first 2 x (levels -
// 1) lines to the threads of the upper levels (contexts below T = (t + 1)^(levels - 1) - 1), the deeper ones to
// the threads of the last level (from T on). On one level every line has its box.
TEST(ProgressMovesBox, ALinesBoxBelongsToTheLevelThatSearchedIt)
{
    const struct {
        size_t line;
        int levels, threads;
        i64 context;
        bool shown;
    } cases[] = {{0, 1, 4, 0, true},  {5, 1, 4, 3, true},  {3, 0, 1, 0, true},   // one level: T = 0
                 {0, 2, 4, 2, true},  {1, 2, 4, 3, true},  {1, 2, 4, 4, false},  // two levels of 4: T = 4
                 {2, 2, 4, 4, true},  {2, 2, 4, 3, false}, {7, 2, 4, 19, true},
                 {3, 3, 2, 7, true},  {4, 3, 2, 8, true},  {4, 3, 2, 7, false},  // three levels of 2: T = 8
                 {2, 64, 64, 65535, true}};                                       // T past every context
    for (const auto& c : cases)
        EXPECT_EQ(IsMovesBoxLineOfContext(c.line, c.levels, c.threads, c.context), c.shown)
            << "line " << c.line << ", " << c.levels << " levels of " << c.threads << ", context " << c.context;
}

// On two levels the box of the line's reply, a move of the first level, is filled for a thread of the first level
// only: a thread of the last level reporting the same line gets none.
TEST_F(ProgressDisplayTest, TheUpperLevelsLinesHaveTheirBoxOnlyForTheirOwnThreads)
{
    TReportingThread thread;
    TProblemContext& problem = thread.Fen.Problem();
    problem.MultithreadingLevels = 2;
    problem.Threads = 4;
    TChessboard& root = thread.Root();
    TSearchStateData& d = root.PlyStack->SearchState.Data;
    TMove replies[2] = {{Sq("g8"), Sq("f8"), 0, 0}, {Sq("g8"), Sq("h8"), 0, 0}};
    const u16 ply = (u16)(root.PliesLeft - 1);
    d.MoveList[ply] = replies;
    d.MoveCount[ply] = 2;
    const struct {
        i16 context;
        bool shown;
    } cases[] = {{2, true}, {5, false}};  // T = 4
    for (const auto& c : cases) {
        d.ContextNumber = c.context;
        ProgressDisplay.LastUpdateTick = 0;
        UpdateProgressDisplay(&thread.Reported, 0, 10000);
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        ASSERT_EQ(ProgressDisplay.MoveLines.size(), 2u);
        EXPECT_EQ(ProgressDisplay.MoveLines[1].PlyMoves.empty(), !c.shown) << "context " << c.context;
    }
    d.MoveList[ply] = nullptr;
    d.MoveCount[ply] = 0;
    d.ContextNumber = 0;
}

// The top of a thread's search lists the solve driver's first moves: their records come with the line, and
// the box colours each first move by them (decided, in work, next in turn, the others); a node below the top,
// or a top without records, keeps the plain colours.
TEST_F(ProgressDisplayTest, TheFirstMovesOfAThreadAreColouredByTheDriversRecords)
{
    TReportingThread thread;
    TChessboard& root = thread.Root();
    TSearchStateData& d = root.PlyStack->SearchState.Data;
    TMove moves[4] = {{Sq("a1"), Sq("a8"), 0, 0}, {Sq("a1"), Sq("a7"), 0, 0}, {Sq("g1"), Sq("f2"), 0, 0}, {Sq("g1"), Sq("h2"), 0, 0}};
    const u16 ply = root.PliesLeft;
    TSolveJobs jobs;
    jobs.Reset(moves, 4);
    jobs.Results = {(i8)SR_NOMATE, JobNotSearched, JobNotSearched, JobNotSearched};
    jobs.Takers = {0, 2, 0, 0};
    jobs.Levels = {1, 1, 1, 2};
    d.MoveList[ply] = moves;
    d.MoveCount[ply] = 4;
    d.MoveIndex[ply] = 3;
    d.ReplyIndex[ply] = 3;
    d.JobVectors[0] = jobs.Results.data();
    d.JobVectors[1] = jobs.Takers.data();
    d.JobVectors[2] = jobs.Levels.data();
    d.JobOwner = &jobs;
    UpdateProgressDisplay(&thread.Reported, 0, 10000);
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        ASSERT_EQ(ProgressDisplay.MoveLines.size(), 2u);
        const TProgressMoveLine& first = ProgressDisplay.MoveLines[0];
        ASSERT_TRUE(first.bFirstMoves);
        EXPECT_EQ(MovesBoxColours(first), (std::vector<u32>{0x000080u, 0x008000u, 0x000000u, 0x808080u}))
            << "decided, in work, smallest counter among the undecided, a larger one";
        TProgressMoveLine plain = first;
        plain.bFirstMoves = false;
        EXPECT_EQ(MovesBoxColours(plain), (std::vector<u32>{0x808080u, 0x808080u, 0x808080u, 0x008000u})) << "the plain colours";
        plain.bFirstMoves = true;
        plain.FirstMoveCounters.pop_back();
        EXPECT_EQ(MovesBoxColours(plain)[0], 0x808080u) << "records shorter than the list: the plain colours";
    }
    // A list above the line's ply: the node is no top of its thread's search.
    TMove above[1] = {{Sq("g1"), Sq("g2"), 0, 0}};
    d.MoveList[ply + 1] = above;
    d.MoveCount[ply + 1] = 1;
    UpdateProgressDisplay(&thread.Reported, 0, 20000);
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
        ASSERT_FALSE(ProgressDisplay.MoveLines.empty());
        EXPECT_FALSE(ProgressDisplay.MoveLines[0].bFirstMoves);
        EXPECT_EQ(ProgressDisplay.MoveLines[0].PlyMoves.size(), 4u);
    }
    d.MoveList[ply + 1] = nullptr;
    d.MoveCount[ply + 1] = 0;
    d.MoveList[ply] = nullptr;
    d.MoveCount[ply] = 0;
    for (void*& p : d.JobVectors) p = nullptr;
    d.JobOwner = nullptr;
}

}  // namespace
