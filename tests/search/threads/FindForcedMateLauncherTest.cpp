// The launcher of the FindForcedMate steps on stand-in steps: the deal, the verdicts (only a proved mate
// is a mate; a failed worker leaves the moves to the caller), the nodes it refuses (also blocks of worker
// numbers that would reach 65535 or wrap), the user's requests it leaves alone, allocation failures while it
// builds its slots (those of the slot table itself reach the calling step), the progress hook's keys, how a
// worker's end reaches the launch, nested launchers that stop each other, and random stop, pause, resume and
// skip requests on eight threads and three levels.
// The stand-in steps wait for events and counts only. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "searchthreads/FindForcedMateLauncher.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/ThreadWaits.h"

// Allocations of one thread can be made to fail from the n-th on (n = 0: the next one), so that a launch can
// meet an allocation failure at each point of building its slot table. The workers' threads never fail.
static thread_local int AllocationsBeforeFailure = -1;
static thread_local int AllocationsMade = 0;

static bool FailThisAllocation()
{
    ++AllocationsMade;
    if (AllocationsBeforeFailure < 0) return false;
    if (AllocationsBeforeFailure == 0) return true;
    --AllocationsBeforeFailure;
    return false;
}
void* operator new(std::size_t size)
{
    if (FailThisAllocation()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too (the ply stack takes its boards with them), so that every allocation of the
// program pairs with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (FailThisAllocation()) return nullptr;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TMove MoveOfId(int id) { return TMove{(u8)(id & 63), (u8)(id >> 6), 0, 0}; }
int IdOfMove(const TMove& m) { return m.From + 64 * m.To; }

// ---------------------------------------------------------------------------------------------------------
// Dealing: each slot keeps a row of its own, so every layout fits, also those a shared table of 248 entries
// with rows of ceil(n / t) cannot hold (200 over 64 span 256 entries, 253 over 63 span 315).

struct TDealCase {
    int Moves;
    int Threads;
};

class FFMDeal : public testing::TestWithParam<TDealCase> {};

TEST_P(FFMDeal, EverySlotGetsEveryThreadthMoveInOrder)
{
    const TDealCase c = GetParam();
    std::vector<TMove> moves;
    for (int i = 0; i < c.Moves; ++i) moves.push_back(MoveOfId(i));
    std::deque<TFFMThreadParams> slots(c.Threads);
    std::vector<TFFMThreadParams*> rows;
    for (TFFMThreadParams& s : slots) rows.push_back(&s);
    // Each row of the caller's table holds its slot's share, and nothing beyond the table is written.
    const size_t row = FFMMoveRowLength((u8)c.Moves, c.Threads);
    std::vector<TMove> table(row * (size_t)c.Threads + 1, MoveOfId(999));
    DealFFMMoves(moves.data(), (u8)c.Moves, rows.data(), c.Threads, table.data());
    EXPECT_EQ(IdOfMove(table.back()), 999);
    int dealt = 0;
    for (int k = 0; k < c.Threads; ++k) {
        const int expected = (c.Moves - k + c.Threads - 1) / c.Threads;
        ASSERT_EQ(rows[k]->MoveCount, expected) << "slot " << k;
        EXPECT_EQ(rows[k]->Moves, table.data() + row * (size_t)k) << "slot " << k;
        for (int j = 0; j < expected; ++j) EXPECT_EQ(IdOfMove(rows[k]->Moves[j]), k + j * c.Threads) << "slot " << k << " entry " << j;
        dealt += rows[k]->MoveCount;
    }
    EXPECT_EQ(dealt, c.Moves);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FFMDeal,
                         testing::Values(TDealCase{10, 4}, TDealCase{2, 2}, TDealCase{100, 64}, TDealCase{200, 64}, TDealCase{253, 63},
                                         TDealCase{255, 64}, TDealCase{255, 2}, TDealCase{64, 64},
                                         TDealCase{255, 63}, TDealCase{249, 1}));

// ---------------------------------------------------------------------------------------------------------
// A launching node: the root of a problem on its own ply stack, copied into the slot a parent would have
// built it in, with eight threads per level.

class TLaunchNode {
public:
    explicit TLaunchNode(u8 threads = 8, int moves = 10)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", moves, error)) << error;
        P.Problem.Threads = 1;
        P.Problem.MultithreadingLevels = 3;
        TSearchStateData& s = P.State();
        s.ThreadCap = threads;
        s.ContextNumber = 0;
        s.RootBoard = &P.Root();
        TChessboard& root = P.Root();
        Node = &root.PlyStack->Snapshots[root.PliesLeft + 1];
        *Node = root;
        Node->Parent = nullptr;
    }
    TChessboard& Board() { return *Node; }
    TSolveState& State() { return P.Problem.SolveState; }

    TSearchProblem P;
    TChessboard* Node = nullptr;
};

// Stand-in steps: a launch of the tests names its step by a threat level from StandInLevelBase on, which the
// workers' chooser below turns into the step; every other slot chooses its step as the program's workers do.
constexpr u8 StandInLevelBase = 100, StandInLevelEnd = 200;
std::mutex StandInLock;
std::vector<TFFMStep> StandIns;

u8 StandInLevel(TFFMStep step)
{
    std::lock_guard<std::mutex> lock(StandInLock);
    const auto found = std::find(StandIns.begin(), StandIns.end(), step);
    if (found != StandIns.end()) return (u8)(StandInLevelBase + (found - StandIns.begin()));
    StandIns.push_back(step);
    EXPECT_LT(StandIns.size(), (size_t)(StandInLevelEnd - StandInLevelBase));
    return (u8)(StandInLevelBase + StandIns.size() - 1);
}

TFFMStep ChooseStandInStep(const TFFMLaunchValues& values)
{
    if (values.ThreatLevel < StandInLevelBase || values.ThreatLevel >= StandInLevelEnd) return SelectFFMWorkerStep(values);
    std::lock_guard<std::mutex> lock(StandInLock);
    return StandIns.at(values.ThreatLevel - StandInLevelBase);
}
// The table is reserved at once: a launch allocates nothing for its stand-in on the launching thread, where
// the allocation-failure test counts the launch's own allocations.
[[maybe_unused]] const bool StandInsInstalled =
    (StandIns.reserve(StandInLevelEnd - StandInLevelBase), FFMWorkerStepChooser.store(&ChooseStandInStep), true);

// The workers run `step`.
u8 Launch(TChessboard& board, std::vector<TMove>& moves, TFFMStep step)
{
    TFFMLaunchValues values{};
    values.ThreatLevel = StandInLevel(step);
    values.VerifyHeuristics = 255;
    values.UseTemporaryRegister = 1;
    values.LookForQuickerMateDepth = 9;
    return FindForcedMateMultithreadingLevel(board, (u8)moves.size(), moves.data(), 0, values);
}

// The workers run the step that the values of a level-2 step with this quicker-mate depth choose, as the
// program's workers do.
u8 LaunchLevelTwo(TChessboard& board, std::vector<TMove>& moves, i16 quickDepth)
{
    TFFMLaunchValues values{};
    values.ThreatLevel = 2;
    values.VerifyHeuristics = 255;
    values.UseTemporaryRegister = 1;
    values.LookForQuickerMateDepth = quickDepth;
    return FindForcedMateMultithreadingLevel(board, (u8)moves.size(), moves.data(), 0, values);
}

std::vector<TMove> MovesUpTo(int n)
{
    std::vector<TMove> moves;
    for (int i = 0; i < n; ++i) moves.push_back(MoveOfId(i));
    return moves;
}

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

// The handed-over share of a stand-in step (consumed as the real step consumes it).
std::vector<int> TakeShare(TChessboard& board)
{
    TSearchStateData& d = StateOf(board);
    std::vector<int> ids;
    if (d.HandOverMode != 0)
        for (int i = 0; i < d.HandedOverCount; ++i) ids.push_back(IdOfMove(d.HandedOverMoves[i]));
    d.HandOverMode = 0;
    return ids;
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// What the verdict table's stand-in steps see.
struct TSeen {
    std::mutex Lock;
    std::multiset<int> Moves;
    std::set<int> Contexts;
    std::atomic<int> Calls{0};
    std::atomic<int> MateFrom{-1};   // the worker holding this move proves a mate
    std::atomic<int> ThrowFrom{-1};  // the worker holding this move throws
};
TSeen& Seen()
{
    static TSeen seen;
    return seen;
}

// Waits until its thread is told to leave, unless its share holds the mate or the throwing move.
bool VerdictStep(TChessboard& board, u16 depth)
{
    EXPECT_EQ(depth, 0x7FFF);
    const std::vector<int> ids = TakeShare(board);
    TSeen& seen = Seen();
    {
        std::lock_guard<std::mutex> lock(seen.Lock);
        for (int id : ids) seen.Moves.insert(id);
        seen.Contexts.insert(ContextNumberOf(StateOf(board)));
    }
    seen.Calls.fetch_add(1);
    if (Holds(ids, seen.ThrowFrom.load())) throw std::runtime_error("worker failure");
    if (Holds(ids, seen.MateFrom.load())) return true;
    return false;
}

struct TVerdictCase {
    const char* Name;
    int Moves;
    int MateFrom;
    int ThrowFrom;
    u8 Expected;
};

// A worker that throws proved nothing about its moves: the caller searches them (128), never "no mate".
// Only a proved mate is a mate, also beside a failed worker.
const TVerdictCase VerdictCases[] = {
    {"no worker mates", 10, -1, -1, 0},
    {"one worker mates", 10, 7, -1, FFMMateProved},
    {"a worker throws", 10, -1, 3, FFMThreadsNotStarted},
    {"a worker throws, another mates", 10, 7, 3, FFMMateProved},
    {"sixty-four workers, the last move mates", 200, 199, -1, FFMMateProved},
};

class FFMLauncherVerdict : public testing::TestWithParam<TVerdictCase> {};

TEST_P(FFMLauncherVerdict, OnlyAProvedMateIsAMate)
{
    const TVerdictCase& c = GetParam();
    TLaunchNode node(c.Moves > 64 ? 64 : 8, c.Moves > 64 ? 3 : 10);
    TSeen& seen = Seen();
    seen.Moves.clear();
    seen.Contexts.clear();
    seen.Calls = 0;
    seen.MateFrom = c.MateFrom;
    seen.ThrowFrom = c.ThrowFrom;
    std::vector<TMove> moves = MovesUpTo(c.Moves);
    const u8 state = node.State().GetState();
    const u16 target = node.State().GetTarget();
    EXPECT_EQ(Launch(node.Board(), moves, &VerdictStep), c.Expected);
    const int threads = std::min(c.Moves, c.Moves > 64 ? 64 : 8);
    EXPECT_EQ(seen.Calls.load(), threads);
    // Every move went to exactly one worker, and every worker had a number of its own in the node's block.
    std::multiset<int> all;
    for (int i = 0; i < c.Moves; ++i) all.insert(i);
    EXPECT_EQ(seen.Moves, all);
    ASSERT_EQ((int)seen.Contexts.size(), threads);
    const u32 base = GetChildThreadIndexBase(node.Board());
    for (int context : seen.Contexts) {
        EXPECT_GE((u32)context, base);
        EXPECT_LT((u32)context, base + threads);
        EXPECT_TRUE(IsChildThreadIndex(node.Board(), (u16)context)) << context;
    }
    // The launcher never writes the user's state.
    EXPECT_EQ(node.State().GetState(), state);
    EXPECT_EQ(node.State().GetTarget(), target);
}

// A quicker-mate depth without a row of the dispatch (the deep levels' entry form -11, the position test's
// forms 3 and 0) names no step: every worker fails without running a step, and the node searches its moves
// itself (128), never "no mate", also where the node mates (with depth 9 the level-2 step proves Ra8 mate).
TEST(FFMLauncher, AQuickerMateDepthWithoutARowFailsEveryWorker)
{
    for (const i16 quickDepth : {(i16)-11, (i16)3, (i16)0, (i16)5}) {
        SCOPED_TRACE(quickDepth);
        TLaunchNode node(8, 10);
        std::vector<TMove> moves = MovesUpTo(10);
        EXPECT_EQ(LaunchLevelTwo(node.Board(), moves, quickDepth), FFMThreadsNotStarted);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FFMLauncherVerdict, testing::ValuesIn(VerdictCases),
                         [](const testing::TestParamInfo<TVerdictCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

bool NeverCalled(TChessboard&, u16)
{
    ADD_FAILURE() << "a worker ran on a node the launcher must leave to its own thread";
    return true;
}

// Nodes the launcher leaves to the calling step (128, nothing started) or answers at once.
TEST(FFMLauncher, NodesItDoesNotSplit)
{
    {
        // Inside a nested search the node's children share the second block's one slot with their own
        // children: a worker's copy of the node would not be the node.
        TLaunchNode node;
        StateOf(node.Board()).SecondBlockLimit = 5;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(Launch(node.Board(), moves, &NeverCalled), FFMThreadsNotStarted);
        StateOf(node.Board()).SecondBlockLimit = SecondBlockUnused;
    }
    {
        // A node that does not stand in its slot of the ply stack.
        TLaunchNode node;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(Launch(node.P.Root(), moves, &NeverCalled), FFMThreadsNotStarted);
    }
    {
        // A slot whose values find no step: every worker fails.
        TLaunchNode node;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(Launch(node.Board(), moves, nullptr), FFMThreadsNotStarted);
    }
    {
        // A thread whose number lies outside its level's numbers gets no block: its workers' numbers would
        // alias other threads'.
        TLaunchNode node;
        StateOf(node.Board()).ContextNumber = 32760;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(Launch(node.Board(), moves, &NeverCalled), FFMThreadsNotStarted);
    }
    {
        // No moves, or a stop aimed at the thread: no mate, nothing started.
        TLaunchNode node;
        std::vector<TMove> none;
        EXPECT_EQ(Launch(node.Board(), none, &NeverCalled), 0);
        std::vector<TMove> moves = MovesUpTo(4);
        node.State().Raise(SS_STOP, 0);
        EXPECT_EQ(Launch(node.Board(), moves, &NeverCalled), 0);
    }
}

// One thread per level: one worker searches every move, and its verdict is the node's.
TEST(FFMLauncher, OneThreadPerLevelSearchesOnOneWorker)
{
    for (const int mateFrom : {-1, 3}) {
        TLaunchNode node(1);
        TSeen& seen = Seen();
        seen.Moves.clear();
        seen.Contexts.clear();
        seen.Calls = 0;
        seen.MateFrom = mateFrom;
        seen.ThrowFrom = -1;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(Launch(node.Board(), moves, &VerdictStep), mateFrom >= 0 ? FFMMateProved : 0);
        EXPECT_EQ(seen.Calls.load(), 1);
        EXPECT_EQ(seen.Moves, (std::multiset<int>{0, 1, 2, 3}));
        ASSERT_EQ(seen.Contexts.size(), 1u);
        EXPECT_EQ((u32)*seen.Contexts.begin(), GetChildThreadIndexBase(node.Board()));
    }
}

// The move lists that the node's ancestors published (the plies above the node) live in the launching
// thread's frames: the launcher takes them off its own ply stack after copying it for the first worker, so
// every later worker starts without them, and so does the launching thread after the launch.
struct TAncestorLists {
    std::mutex Lock;
    std::map<int, int> Published;  // context number -> ancestor plies whose list the worker's stack holds
    u16 Plies = 0;
};
TAncestorLists& AncestorLists()
{
    static TAncestorLists lists;
    return lists;
}
bool AncestorListStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    TAncestorLists& lists = AncestorLists();
    const TSearchStateData& d = StateOf(board);
    int published = 0;
    for (int ply = lists.Plies + 1; ply < PlyStackSlots; ++ply)
        if (d.MoveList[ply] || d.MoveCount[ply]) ++published;
    std::lock_guard<std::mutex> lock(lists.Lock);
    lists.Published[ContextNumberOf(d)] = published;
    return false;
}
TEST(FFMLauncher, TheAncestorsMoveListsStayWithTheLaunchingThread)
{
    TLaunchNode node(3);
    const u16 r = node.Board().PliesLeft;
    TSearchStateData& s = StateOf(node.Board());
    TMove outer[2] = {MoveOfId(40), MoveOfId(41)}, own[1] = {MoveOfId(42)};
    s.MoveList[r + 1] = outer;
    s.MoveCount[r + 1] = 2;
    s.MoveList[r + 3] = outer;
    s.MoveCount[r + 3] = 1;
    s.MoveList[r] = own;  // the node's own list
    s.MoveCount[r] = 1;
    TAncestorLists& lists = AncestorLists();
    lists.Published.clear();
    lists.Plies = r;
    std::vector<TMove> moves = MovesUpTo(5);
    EXPECT_EQ(Launch(node.Board(), moves, &AncestorListStep), 0);
    const u32 base = GetChildThreadIndexBase(node.Board());
    ASSERT_EQ(lists.Published.size(), 3u);
    EXPECT_EQ(lists.Published[(int)base], 2) << "the first worker's stack was copied before the lists were taken off";
    EXPECT_EQ(lists.Published[(int)base + 1], 0);
    EXPECT_EQ(lists.Published[(int)base + 2], 0);
    for (int ply = r + 1; ply < PlyStackSlots; ++ply) {
        EXPECT_EQ(s.MoveList[ply], nullptr) << ply;
        EXPECT_EQ(s.MoveCount[ply], 0) << ply;
    }
    EXPECT_EQ(s.MoveList[r], own) << "the node's own list and those below it stay";
    EXPECT_EQ(s.MoveCount[r], 1);
    s.MoveList[r] = nullptr;
    s.MoveCount[r] = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Stops, holds and pauses between launchers and workers. The stand-in steps leave when their thread's stop
// level says so, and count themselves when a hold or pause reaches them.

struct TControl {
    std::atomic<int> Started{0};
    std::atomic<int> Held{0};
    std::atomic<int> Left{0};
};
TControl& Control()
{
    static TControl control;
    return control;
}

// A worker that searches until its thread is told to leave; counts a hold once it sees one.
bool WaitForLeaveStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    const TSearchStateData& d = StateOf(board);
    TControl& control = Control();
    control.Started.fetch_add(1);
    bool counted = false;
    while (!IsThreadStopped(board)) {
        if (!counted && LoadStopLevel(d) == 1) {
            counted = true;
            control.Held.fetch_add(1);
        }
        std::this_thread::yield();
    }
    control.Left.fetch_add(1);
    return false;
}

// A stop aimed at the launching thread reaches every worker through its stop level; the user's stop stays
// as the user gave it.
TEST(FFMLauncher, StopOfTheLaunchingThreadReachesItsWorkers)
{
    TLaunchNode node;
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    std::vector<TMove> moves = MovesUpTo(6);
    std::atomic<int> result{-1};
    std::thread launcher([&] { result = Launch(node.Board(), moves, &WaitForLeaveStep); });
    WaitUntil([&] { return control.Started.load() == 6; });
    ASSERT_TRUE(node.State().Raise(SS_STOP, 0));
    launcher.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(control.Left.load(), 6);
    EXPECT_EQ(node.State().GetState(), SS_STOP);
    EXPECT_EQ(node.State().GetTarget(), 0);
}

// A pause aimed at the launching thread holds its workers until the user resumes, and the launcher leaves
// the pause to the user.
TEST(FFMLauncher, PauseOfTheLaunchingThreadHoldsItsWorkers)
{
    TLaunchNode node;
    TControl& control = Control();
    control.Started = 0;
    control.Held = 0;
    control.Left = 0;
    std::vector<TMove> moves = MovesUpTo(5);
    std::atomic<int> result{-1};
    std::thread launcher([&] { result = Launch(node.Board(), moves, &WaitForLeaveStep); });
    WaitUntil([&] { return control.Started.load() == 5; });
    ASSERT_TRUE(node.State().Pause(0));
    WaitUntil([&] { return control.Held.load() == 5; });
    EXPECT_EQ(node.State().GetState(), SS_PAUSE);
    EXPECT_EQ(node.State().GetTarget(), 0);
    ASSERT_TRUE(node.State().Raise(SS_STOP, 0));
    launcher.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(control.Left.load(), 5);
}

// A worker mates while the user's stop aims at another thread: the launcher stops the sibling through its
// stop level at once (it never waits for the shared target to come free) and leaves the user's stop alone.
TEST(FFMLauncher, MateWhileAStopAimsAtAnotherThread)
{
    TLaunchNode node;
    TSeen& seen = Seen();
    seen.MateFrom = 0;
    seen.ThrowFrom = -1;
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    ASSERT_TRUE(node.State().Raise(SS_STOP, 4242));
    std::vector<TMove> moves = MovesUpTo(2);
    const TFFMStep step = [](TChessboard& board, u16 depth) -> bool {
        TSearchStateData& d = StateOf(board);
        if (d.HandOverMode != 0 && d.HandedOverCount == 1 && IdOfMove(d.HandedOverMoves[0]) == 0) return VerdictStep(board, depth);
        return WaitForLeaveStep(board, depth);
    };
    EXPECT_EQ(Launch(node.Board(), moves, step), FFMMateProved);
    EXPECT_EQ(control.Left.load(), 1);
    EXPECT_EQ(node.State().GetState(), SS_STOP);
    EXPECT_EQ(node.State().GetTarget(), 4242);
}

// Workers end one after another and are taken in as their threads end: those without a mate leave the
// launch waiting on the others, and a mate stops every worker still searching at once. Each slot's role, by
// the slot's one move: 'n' ends at once with no mate, 'm' proves a mate once every 'n' has ended, 'w'
// searches until its thread is told to leave.
struct TEndsCase {
    const char* Roles;
    u8 Expected;
};
const TEndsCase EndsCases[] = {
    {"nnmwww", FFMMateProved},
    {"wwwwnm", FFMMateProved},
    {"mwwnnw", FFMMateProved},
    {"nnnnnm", FFMMateProved},
    {"nnnnnn", 0},
    {"m", FFMMateProved},
};
std::atomic<const char*> EndsRoles{""};
std::atomic<int> EndsWithoutMate{0};

bool EndsStep(TChessboard& board, u16 depth)
{
    TSearchStateData& d = StateOf(board);
    EXPECT_TRUE(d.HandOverMode != 0 && d.HandedOverCount == 1);
    const char* roles = EndsRoles.load();
    const char role = roles[IdOfMove(d.HandedOverMoves[0])];
    if (role == 'w') return WaitForLeaveStep(board, depth);
    (void)TakeShare(board);
    if (role == 'n') {
        EndsWithoutMate.fetch_add(1);
        return false;
    }
    const int ends = (int)std::count(roles, roles + std::strlen(roles), 'n');
    WaitUntil([&] { return EndsWithoutMate.load() == ends; });
    return true;
}

class FFMLauncherEnds : public testing::TestWithParam<TEndsCase> {};

TEST_P(FFMLauncherEnds, EachWorkerIsTakenInAsItsThreadEnds)
{
    const TEndsCase& c = GetParam();
    const int workers = (int)std::strlen(c.Roles);
    TLaunchNode node((u8)workers);
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    EndsRoles = c.Roles;
    EndsWithoutMate = 0;
    std::vector<TMove> moves = MovesUpTo(workers);
    EXPECT_EQ(Launch(node.Board(), moves, &EndsStep), c.Expected);
    const int searching = (int)std::count(c.Roles, c.Roles + workers, 'w');
    EXPECT_EQ(control.Left.load(), searching) << "every worker still searching was stopped and waited for";
    EXPECT_EQ(EndsWithoutMate.load(), (int)std::count(c.Roles, c.Roles + workers, 'n'));
    // The launcher never writes the user's state.
    EXPECT_EQ(node.State().GetState(), SS_RUN);
}

INSTANTIATE_TEST_SUITE_P(Table, FFMLauncherEnds, testing::ValuesIn(EndsCases),
                         [](const testing::TestParamInfo<TEndsCase>& info) { return std::string(info.param.Roles); });

// Nested launchers: a worker of the outer launcher launches in its turn; a worker of the inner launcher
// proves a mate just as the outer launcher stops its parent (a sibling of the parent mated). Every thread
// ends, the outer answer is the mate, and no stop reads as a mate.
struct TNested {
    std::atomic<TSearchStateData*> Parent{nullptr};
    std::atomic<bool> InnerStarted{false};
    std::atomic<int> InnerResult{-1};
    std::atomic<int> Ended{0};
};
TNested& Nested()
{
    static TNested nested;
    return nested;
}

bool NestedInnerStep(TChessboard& board, u16)
{
    const std::vector<int> ids = TakeShare(board);
    TNested& n = Nested();
    bool mate = false;
    if (Holds(ids, 100)) {
        // The child: proves its mate once its parent is being stopped.
        n.InnerStarted = true;
        WaitUntil([&] { return LoadStopLevel(*n.Parent.load()) >= 2; });
        mate = true;
    } else {
        // Its sibling searches until its own thread is stopped (by the inner launcher).
        WaitUntil([&] { return IsThreadStopped(board); });
    }
    n.Ended.fetch_add(1);
    return mate;
}

bool NestedOuterStep(TChessboard& board, u16)
{
    const std::vector<int> ids = TakeShare(board);
    TNested& n = Nested();
    bool mate = false;
    if (Holds(ids, 0)) {
        // The parent: a node two plies further down of its own ply stack, split in turn.
        n.Parent = &StateOf(board);
        TChessboard& child = board.PlyStack->Snapshots[board.PliesLeft - 1];
        child = board;
        child.Parent = &board;
        child.PliesLeft = (u16)(board.PliesLeft - 2);
        std::vector<TMove> inner = {MoveOfId(100), MoveOfId(101)};
        const u8 r = Launch(child, inner, &NestedInnerStep);
        n.InnerResult = r;
        mate = r == FFMMateProved && !IsThreadStopped(board);
    } else {
        // The parent's sibling mates once the inner launch runs.
        WaitUntil([&] { return n.InnerStarted.load(); });
        mate = true;
    }
    n.Ended.fetch_add(1);
    return mate;
}

TEST(FFMLauncher, NestedLauncherWhoseChildMatesWhileItsParentIsStopped)
{
    TLaunchNode node;
    TNested& n = Nested();
    n.Parent = nullptr;
    n.InnerStarted = false;
    n.InnerResult = -1;
    n.Ended = 0;
    std::vector<TMove> moves = MovesUpTo(2);
    EXPECT_EQ(Launch(node.Board(), moves, &NestedOuterStep), FFMMateProved);
    EXPECT_EQ(n.Ended.load(), 4);
    // The inner launcher saw a proved mate of its worker, or its stop; never a failure.
    EXPECT_TRUE(n.InnerResult.load() == FFMMateProved || n.InnerResult.load() == 0) << n.InnerResult.load();
    EXPECT_EQ(node.State().GetState(), SS_RUN);
}

// A skip aimed at the launching thread alone: its workers run under numbers of their own. The stand-in step
// serves a skip that addresses its thread as a node at the skip depth does (the saved state goes back), and
// leaves when its thread is told to.
std::atomic<int> SkipsServed{0};
bool ServeSkipStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    TControl& control = Control();
    control.Started.fetch_add(1);
    TSolveState& st = board.Problem->SolveState;
    while (!IsThreadStopped(board)) {
        if (st.GetState() == SS_SKIPMOVE && st.GetTarget() == ContextNumberOf(StateOf(board)) && st.RestoreAfterSkip())
            SkipsServed.fetch_add(1);
        std::this_thread::yield();
    }
    control.Left.fetch_add(1);
    return false;
}

// A skip of the launching node's own move goes to one running worker, which serves it; the launch goes on.
TEST(FFMLauncher, SkipAtTheLaunchingNodeGoesToAWorker)
{
    TLaunchNode node;
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    SkipsServed = 0;
    std::vector<TMove> moves = MovesUpTo(5);
    std::atomic<int> result{-1};
    std::thread launcher([&] { result = Launch(node.Board(), moves, &ServeSkipStep); });
    WaitUntil([&] { return control.Started.load() == 5; });
    ASSERT_TRUE(node.State().RequestSkip(0, node.Board().PliesLeft, 1));
    WaitUntil([&] { return SkipsServed.load() == 1; });
    EXPECT_EQ(node.State().GetState(), SS_RUN);
    EXPECT_EQ(control.Left.load(), 0);
    ASSERT_TRUE(node.State().Raise(SS_STOP, 0));
    launcher.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(SkipsServed.load(), 1);
}

// A skip of a move above the launching node ends the launch: every worker leaves, and the skip stays aimed at
// the launching thread for a node above it to serve.
TEST(FFMLauncher, SkipAboveTheLaunchingNodeEndsTheLaunch)
{
    TLaunchNode node;
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    SkipsServed = 0;
    std::vector<TMove> moves = MovesUpTo(5);
    std::atomic<int> result{-1};
    std::thread launcher([&] { result = Launch(node.Board(), moves, &ServeSkipStep); });
    WaitUntil([&] { return control.Started.load() == 5; });
    ASSERT_TRUE(node.State().RequestSkip(0, (u16)(node.Board().PliesLeft + 2), 0));
    launcher.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(control.Left.load(), 5);
    EXPECT_EQ(SkipsServed.load(), 0);
    EXPECT_EQ(node.State().GetState(), SS_SKIPMOVE);
    EXPECT_EQ(node.State().GetTarget(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Random requests: eight workers on the first level, each splitting twice more (levels 2 and 3), while
// another thread fires 1,000 random stop, pause, resume and skip requests. The stand-in leaves answer the
// requests as the search's polls do. No launch hangs (the watchdog waits for the count of finished
// launches), a launch answers a mate only when its moves hold the mate, and the closing stop is never lost.

struct TStress {
    std::atomic<int> MateId{-1};
    std::atomic<u64> Polls{0};
};
TStress& Stress()
{
    static TStress stress;
    return stress;
}

// Move ids: level-1 moves 0..7, each worker's level-2 moves id * 2 + 10 + {0, 1}, level-3 likewise.
bool StressStep(TChessboard& board, u16);

bool StressSplit(TChessboard& board, int parentId)
{
    TChessboard& child = board.PlyStack->Snapshots[board.PliesLeft - 1];
    child = board;
    child.Parent = &board;
    child.PliesLeft = (u16)(board.PliesLeft - 2);
    std::vector<TMove> moves = {MoveOfId(parentId * 2 + 10), MoveOfId(parentId * 2 + 11)};
    const u8 r = Launch(child, moves, &StressStep);
    return r == FFMMateProved;
}

bool StressLeaf(TChessboard& board, const std::vector<int>& ids)
{
    TSolveState& st = board.Problem->SolveState;
    TSearchStateData& d = StateOf(board);
    const u16 context = ContextNumberOf(d);
    TStress& stress = Stress();
    for (int step = 0; step < 200; ++step) {
        stress.Polls.fetch_add(1, std::memory_order_relaxed);
        if (IsThreadStopped(board)) return false;
        const u8 state = st.GetState();
        if (LoadStopLevel(d) == 1 || (state == SS_PAUSE && st.Addresses(context))) {
            std::this_thread::yield();
            --step;
            continue;
        }
        if (state == SS_SKIPMOVE && st.Addresses(context)) {
            st.RestoreAfterSkip();
            return false;
        }
        std::this_thread::yield();
    }
    return Holds(ids, stress.MateId.load());
}

bool StressStep(TChessboard& board, u16)
{
    const std::vector<int> ids = TakeShare(board);
    if (ids.empty()) return false;
    const int level = (board.RootPliesLeft - board.PliesLeft) / 2;
    if (level < 2) {
        bool mate = StressSplit(board, ids[0]);
        // A proof of a deeper level holds only for an unstopped line.
        return mate && !IsThreadStopped(board);
    }
    return StressLeaf(board, ids);
}

// The ids whose line reaches a leaf holding `id`.
bool LineHolds(int first, int id)
{
    const int a = first * 2 + 10;
    for (int second : {a, a + 1})
        for (int leaf : {second * 2 + 10, second * 2 + 11})
            if (leaf == id) return true;
    return false;
}

TEST(FFMLauncherStress, RandomRequestsOnThreeLevels)
{
    TLaunchNode node;
    TStress& stress = Stress();
    TSolveState& st = node.State();
    std::mt19937 random(40);
    std::atomic<int> launches{0};
    std::atomic<bool> done{false};
    std::atomic<int> falseMates{0};
    std::atomic<int> mateSeen{-1};
    std::thread runner([&] {
        for (int run = 0; !done.load(); ++run) {
            // Every third run has a mate at a leaf below the first level's move run % 8.
            const int first = run % 8;
            const int mateId = run % 3 == 0 ? ((first * 2 + 10) * 2 + 10) : -1;
            stress.MateId = mateId;
            std::vector<TMove> moves = MovesUpTo(8);
            const u8 r = Launch(node.Board(), moves, &StressStep);
            if (r == FFMMateProved) {
                bool held = false;
                for (int f = 0; f < 8; ++f) held = held || LineHolds(f, mateId);
                if (!held) falseMates.fetch_add(1);
                mateSeen = run;
            }
            // A stop of the whole solve ends the run; the next one starts anew.
            if (st.IsStopped()) st.BeginSolve();
            launches.fetch_add(1);
        }
    });
    const u32 base = GetChildThreadIndexBase(node.Board());
    for (int request = 0; request < 1000; ++request) {
        const int before = launches.load();
        const u16 target = random() % 4 == 0 ? SS_ALL_THREADS : (u16)(base + random() % 8);
        switch (random() % 5) {
        case 0: st.Raise(SS_STOP, target); break;
        case 1: st.Pause(target); break;
        case 2: st.Resume(); break;
        case 3: st.RequestSkip(target, (u16)(random() % 20), (u8)(random() % 2)); break;
        default: st.ClearSkipRequest(); break;
        }
        // Let the workers meet the request: wait for their polls, or for a launch to end.
        const u64 polls = stress.Polls.load();
        WaitUntil([&] { return stress.Polls.load() > polls + 50 || launches.load() != before || st.GetState() == SS_PAUSE; });
        if (st.GetState() == SS_PAUSE && random() % 2 == 0) st.Resume();
    }
    // The closing stop ends the run in force, and the watchdog waits for the runner's count to move on.
    done = true;
    const int before = launches.load();
    st.StopAllThreads();
    WaitUntil([&] { return launches.load() > before; });
    runner.join();
    EXPECT_EQ(falseMates.load(), 0);
    EXPECT_GT(launches.load(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Worker numbers: a block of numbers that would reach 65535 (every thread) or wrap round to 0 and 1 is
// refused, the node searching its moves itself; the highest block that fits runs, every worker under a
// number of the block. With two threads per level a node numbered c hands out 2c + 2 and 2c + 3.

struct TNumberingCase {
    const char* Name;
    u16 Context;
    bool Runs;
};

const TNumberingCase NumberingCases[] = {
    {"block ends at 32767", 16382, true},
    {"block starts at 32768", 16383, true},
    {"block ends at 65533", 32765, true},
    {"block is 65534 and 65535", 32766, false},
    {"block wraps to 0 and 1", 32767, false},
    {"the thread's own number is 65535", 65535, false},
};

std::atomic<int> NumberedCalls{0};
std::atomic<int> LowestNumber{0x10000};
bool NumberedStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    const int context = ContextNumberOf(StateOf(board));
    int lowest = LowestNumber.load();
    while (context < lowest && !LowestNumber.compare_exchange_weak(lowest, context)) {
    }
    NumberedCalls.fetch_add(1);
    return false;
}

class FFMLauncherNumbering : public testing::TestWithParam<TNumberingCase> {};

TEST_P(FFMLauncherNumbering, BlocksOutsideTheNumberingAreRefused)
{
    const TNumberingCase& c = GetParam();
    TLaunchNode node(2);
    StateOf(node.Board()).ContextNumber = c.Context;
    NumberedCalls = 0;
    LowestNumber = 0x10000;
    std::vector<TMove> moves = MovesUpTo(4);
    EXPECT_EQ(Launch(node.Board(), moves, &NumberedStep), c.Runs ? 0 : FFMThreadsNotStarted);
    EXPECT_EQ(NumberedCalls.load(), c.Runs ? 2 : 0);
    if (c.Runs) EXPECT_EQ(LowestNumber.load(), 2 * c.Context + 2);
    EXPECT_EQ(IsChildThreadIndex(node.Board(), (u16)(2 * c.Context + 2)), c.Runs);
}

INSTANTIATE_TEST_SUITE_P(Table, FFMLauncherNumbering, testing::ValuesIn(NumberingCases),
                         [](const testing::TestParamInfo<TNumberingCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------------------
// A worker mates while the user's request is in force: the launcher stops the sibling through its stop level
// and answers the mate; the request (a pause or a skip, for every thread or another one, a stop for another
// thread) stays exactly as the user gave it, never set back to run.

struct TRequestCase {
    const char* Name;
    u8 State;
    u16 Target;
};

const TRequestCase RequestCases[] = {
    {"pause of every thread", SS_PAUSE, SS_ALL_THREADS},
    {"pause of another thread", SS_PAUSE, 4242},
    {"skip for another thread", SS_SKIPMOVE, 4242},
    {"stop of another thread", SS_STOP, 4242},
};

class FFMLauncherKeepsRequests : public testing::TestWithParam<TRequestCase> {};

TEST_P(FFMLauncherKeepsRequests, AMateLeavesTheUsersRequest)
{
    const TRequestCase& c = GetParam();
    TLaunchNode node;
    TSeen& seen = Seen();
    seen.MateFrom = 0;
    seen.ThrowFrom = -1;
    TControl& control = Control();
    control.Started = 0;
    control.Left = 0;
    TSolveState& st = node.State();
    if (c.State == SS_PAUSE) ASSERT_TRUE(st.Pause(c.Target));
    if (c.State == SS_SKIPMOVE) ASSERT_TRUE(st.RequestSkip(c.Target, 3, 0));
    if (c.State == SS_STOP) ASSERT_TRUE(st.Raise(SS_STOP, c.Target));
    std::vector<TMove> moves = MovesUpTo(3);
    const TFFMStep step = [](TChessboard& board, u16 depth) -> bool {
        TSearchStateData& d = StateOf(board);
        if (d.HandOverMode != 0 && IdOfMove(d.HandedOverMoves[0]) == 0) return VerdictStep(board, depth);
        return WaitForLeaveStep(board, depth);
    };
    EXPECT_EQ(Launch(node.Board(), moves, step), FFMMateProved);
    EXPECT_EQ(control.Left.load(), 2);
    EXPECT_EQ(st.GetState(), c.State);
    EXPECT_EQ(st.GetTarget(), c.Target);
}

INSTANTIATE_TEST_SUITE_P(Table, FFMLauncherKeepsRequests, testing::ValuesIn(RequestCases),
                         [](const testing::TestParamInfo<TRequestCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------------------
// Failures of the launch itself: a slot that names no step fails its worker (nothing proved, never "no
// mate"), and an allocation failure at any point of building the slot table leaves the node's moves to the
// node (128), every worker already started leaving without a search.

TEST(FFMLauncher, ASlotWithoutAStepIsAFailedWorker)
{
    TLaunchNode node;
    TFFMThreadParams slot;
    slot.Board = &node.Board();
    // The per-ply value at the node's plies goes into the slot beside the result, a failed worker's too.
    node.Board().PlyStack->SearchState.Data.PerPlyWord[node.Board().PliesLeft] = 0x1234;
    slot.State.store(FFMSlotRunning);
    EXPECT_EQ(FindMateMultithreadingLevelThreadProcFFM(slot), 1u);
    EXPECT_TRUE(slot.Failed.load());
    EXPECT_NE(slot.Result, FFMMateProved);
    EXPECT_EQ(slot.Value, 0x1234);
    EXPECT_EQ(slot.State.load(), FFMSlotFinished);
}

// A cancelled slot's thread leaves at once with exit code 1 and writes nothing into the slot.
TEST(FFMLauncher, ACancelledSlotsThreadLeavesWithExitCodeOne)
{
    TFFMThreadParams slot;
    slot.Value = 0x77;
    slot.State.store(FFMSlotCancelled);
    EXPECT_EQ(FindMateMultithreadingLevelThreadProcFFM(slot), 1u);
    EXPECT_EQ(slot.State.load(), FFMSlotCancelled);
    EXPECT_EQ(slot.Result, FFMSlotNotRun);
    EXPECT_EQ(slot.Value, 0x77);
    EXPECT_FALSE(slot.Failed.load());
}

// A slot's six values choose its worker's step: values of a row of the dispatch run that row's instance
// (here the level-2 step, whose quicker-mate check finds Ra8 mate), whatever the slot carries beside them;
// values that name no step fail every worker, and the node searches its moves itself.
TEST(FFMLauncher, TheSlotValuesChooseTheWorkersStep)
{
    {
        TLaunchNode node;
        std::vector<TMove> moves = MovesUpTo(4);
        EXPECT_EQ(LaunchLevelTwo(node.Board(), moves, 9), FFMMateProved);
    }
    for (const u8 level : {(u8)10, (u8)255}) {
        TLaunchNode node;
        std::vector<TMove> moves = MovesUpTo(4);
        TFFMLaunchValues values{};
        values.ThreatLevel = level;
        values.VerifyHeuristics = 255;
        values.UseTemporaryRegister = 1;
        values.LookForQuickerMateDepth = 9;
        EXPECT_EQ(FindForcedMateMultithreadingLevel(node.Board(), (u8)moves.size(), moves.data(), 0, values), FFMThreadsNotStarted);
    }
}

std::atomic<int> CountedCalls{0};
bool CountedStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    CountedCalls.fetch_add(1);
    return false;
}

TEST(FFMLauncher, AllocationFailureWhileBuildingTheSlots)
{
    // Four workers, and the one worker of one thread per level. The slot table comes first: memory it cannot
    // have reaches the calling step as the allocation failure it is; a worker that cannot be had after it
    // (its ply-stack clone, its thread, the deal's rows) leaves the moves to the node. Never a verdict, and
    // nothing is searched either way.
    for (const u8 workers : {4, 1}) {
        SCOPED_TRACE((int)workers);
        // What the launch allocates on the launching thread, all of it before any worker searches.
        int made = 0;
        {
            TLaunchNode node(workers);
            std::vector<TMove> moves = MovesUpTo(4);
            CountedCalls = 0;
            AllocationsMade = 0;
            EXPECT_EQ(Launch(node.Board(), moves, &CountedStep), 0);
            made = AllocationsMade;
            EXPECT_EQ(CountedCalls.load(), workers);
        }
        ASSERT_GT(made, (int)workers);
        // Each allocation in turn fails (0: the slot table's first block).
        int thrown = 0, notStarted = 0;
        for (int failAt = 0; failAt < made; ++failAt) {
            SCOPED_TRACE(failAt);
            TLaunchNode node(workers);
            std::vector<TMove> moves = MovesUpTo(4);
            CountedCalls = 0;
            AllocationsBeforeFailure = failAt;
            bool threw = false;
            u8 r = 0;
            try {
                r = Launch(node.Board(), moves, &CountedStep);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            AllocationsBeforeFailure = -1;
            if (threw) {
                EXPECT_EQ(notStarted, 0) << "the slot table is made before any worker";
                ++thrown;
            } else {
                EXPECT_EQ(r, FFMThreadsNotStarted);
                ++notStarted;
            }
            EXPECT_EQ(CountedCalls.load(), 0);
        }
        EXPECT_GE(thrown, 1);
        EXPECT_GE(notStarted, (int)workers);
    }
}

// The progress hook hears of every worker of a launch that started its workers, once each, with no board
// and the worker's thread key (the snapshot block of its ply stack), and of nothing after a launch that
// started none.
struct TProgressKeys {
    std::mutex Lock;
    std::multiset<u64> Dropped;  // the keys the hook got with no board
    std::set<u64> Workers;       // the snapshot blocks of the workers' ply stacks
    int Boards = 0;
};
TProgressKeys& ProgressKeys()
{
    static TProgressKeys keys;
    return keys;
}
void RecordProgress(const TChessboard* board, unsigned long long key)
{
    TProgressKeys& keys = ProgressKeys();
    std::lock_guard<std::mutex> lock(keys.Lock);
    if (board) ++keys.Boards;
    else keys.Dropped.insert(key);
}
bool SnapshotBlockStep(TChessboard& board, u16)
{
    (void)TakeShare(board);
    TProgressKeys& keys = ProgressKeys();
    std::lock_guard<std::mutex> lock(keys.Lock);
    keys.Workers.insert((u64)(uintptr_t)board.PlyStack->Snapshots);
    return false;
}

TEST(FFMLauncher, TheProgressHookHearsOfEveryWorkerByItsSnapshotBlock)
{
    const struct {
        const char* Name;
        u8 Threads;
        int Moves;
        bool Refused;  // a node the launcher leaves to its own thread (128)
        size_t Workers;
    } rows[] = {
        {"four workers", 4, 6, false, 4},
        {"one thread per level", 1, 3, false, 1},
        {"a launch that started none", 4, 6, true, 0},
    };
    const TProgressCallback saved = ProgressCallback.load();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TProgressKeys& keys = ProgressKeys();
        keys.Dropped.clear();
        keys.Workers.clear();
        keys.Boards = 0;
        TLaunchNode node(row.Threads);
        std::vector<TMove> moves = MovesUpTo(row.Moves);
        ProgressCallback = &RecordProgress;
        const u8 r = Launch(row.Refused ? node.P.Root() : node.Board(), moves, &SnapshotBlockStep);
        ProgressCallback = saved;
        EXPECT_EQ(r, row.Refused ? FFMThreadsNotStarted : 0);
        ASSERT_EQ(keys.Workers.size(), row.Workers);
        EXPECT_EQ(keys.Dropped, std::multiset<u64>(keys.Workers.begin(), keys.Workers.end()));
        EXPECT_EQ(keys.Boards, 0);
    }
}

// How a worker ends and what the launch answers: a proved mate stands also when a stop of the launching
// thread ended the launch, and a worker's own stop (its line decided elsewhere) stays with the worker.
enum class TWorkerEnd { MatesAsTheStopComes, StopsItself };
std::atomic<TWorkerEnd> WorkerEnd{TWorkerEnd::StopsItself};
bool WorkerEndStep(TChessboard& board, u16 depth)
{
    TSearchStateData& d = StateOf(board);
    const bool first = d.HandOverMode != 0 && d.HandedOverCount >= 1 && IdOfMove(d.HandedOverMoves[0]) == 0;
    if (!first) return WaitForLeaveStep(board, depth);
    (void)TakeShare(board);
    Control().Started.fetch_add(1);
    if (WorkerEnd.load() == TWorkerEnd::StopsItself) {
        EXPECT_TRUE(StopOwnThread(board));
        return false;
    }
    // The mate was proved; the stop of the launching thread reaches the worker before it returns.
    WaitUntil([&] { return LoadStopLevel(d) >= 2; });
    return true;
}

TEST(FFMLauncher, WhatAWorkersEndGivesTheLaunch)
{
    const struct {
        const char* Name;
        TWorkerEnd End;
        bool StopTheLaunchingThread;
        u8 Expected;
    } rows[] = {
        {"a mate proved as the stop of the launching thread comes", TWorkerEnd::MatesAsTheStopComes, true, FFMMateProved},
        {"a worker whose line was decided elsewhere stops itself", TWorkerEnd::StopsItself, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TLaunchNode node(3);
        TControl& control = Control();
        control.Started = 0;
        control.Left = 0;
        WorkerEnd = row.End;
        std::vector<TMove> moves = MovesUpTo(3);
        std::atomic<int> result{-1};
        std::thread launcher([&] { result = Launch(node.Board(), moves, &WorkerEndStep); });
        WaitUntil([&] { return control.Started.load() == 3 || (row.End == TWorkerEnd::StopsItself && control.Started.load() >= 1); });
        if (row.StopTheLaunchingThread) {
            ASSERT_TRUE(node.State().Raise(SS_STOP, 0));
        } else {
            // The siblings search on: the launching thread's own stop is its own, and they end by the user's.
            WaitUntil([&] { return control.Started.load() == 3; });
            EXPECT_EQ(StateOf(node.Board()).OwnStop, 0);
            ASSERT_TRUE(node.State().Raise(SS_STOP, 0));
        }
        launcher.join();
        EXPECT_EQ(result.load(), row.Expected);
        EXPECT_EQ(StateOf(node.Board()).OwnStop, 0) << "the worker's own stop stays with the worker";
        EXPECT_EQ(control.Left.load(), 2);
    }
}

} // namespace
