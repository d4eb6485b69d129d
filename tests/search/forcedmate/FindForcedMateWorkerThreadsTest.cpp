// The FindForcedMate steps on worker threads: a launcher called as the steps call it runs the calling
// instance itself in every worker (the entry form of the deep levels, which has no row of the dispatch, fails
// every worker and leaves its moves to the calling step, never answering no mate), answers a mate only where
// the exact search finds one, and a solve with FindForcedMate forced keeps the exact key sets on one and on
// eight threads.
#include <mutex>

#include "search/forcedmate/FindForcedMateWorkerCall.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "searchthreads/FindForcedMateLauncher.h"
#include "tests/search/forcedmate/FindForcedMateSoundness.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// What a step makes of its launcher's answer: only a proved mate is a mate; 0 and the workers' repetition
// code 253 are no mate. Any other code (a failed worker, a doubtful code, threads not started) leaves the
// moves to the step itself.

struct TSplitStubs {
    u8 Answer = 0;
    int LauncherCalls = 0;
    int ChildSearches = 0;
    TFFMLaunchValues Values;
    std::vector<TMove> Candidates;
};
TSplitStubs* SplitStubs = nullptr;

u8 StubLauncher(TChessboard&, u8 count, TMove*, u16, const TFFMLaunchValues& values)
{
    ++SplitStubs->LauncherCalls;
    SplitStubs->Values = values;
    EXPECT_EQ(count, SplitStubs->Candidates.size());
    return SplitStubs->Answer;
}
u8 SplitCandidates(TChessboard&, TMove* list)
{
    for (size_t i = 0; i < SplitStubs->Candidates.size(); ++i) list[i] = SplitStubs->Candidates[i];
    return (u8)SplitStubs->Candidates.size();
}
u8 SplitPrepare(TChessboard&, u8 count, TMove*, i32* answer)
{
    *answer = 0;
    return count;
}
bool SplitChild(TChessboard&, u16)
{
    ++SplitStubs->ChildSearches;
    return false;
}
bool SplitQuicker(TChessboard&, int) { return false; }
i8 SplitFallback(TChessboard&) { return 0; }

struct TSplitCase {
    u8 Answer;
    bool Mate;         // the step's answer
    bool SearchesSelf; // the step searched its moves itself
};

class FFMStepOnLauncherAnswer : public testing::TestWithParam<TSplitCase> {};

TEST_P(FFMStepOnLauncherAnswer, OnlyAProvedMateIsAMate)
{
    const TSplitCase c = GetParam();
    TSplitStubs stubs;
    stubs.Answer = c.Answer;
    SplitStubs = &stubs;
    FFMStepCallees.GenerateCandidates = &SplitCandidates;
    FFMStepCallees.PrepareMoves = &SplitPrepare;
    FFMStepCallees.SearchChild = &SplitChild;
    FFMStepCallees.QuickerMate = &SplitQuicker;
    FFMStepCallees.FallbackSearch = &SplitFallback;
    const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&StubLauncher);

    // A White node two plies below the root of a mate in eight, on a level that is split over threads.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 8, error)) << error;
    p.Problem.SafeMode = 0;
    p.Problem.MultithreadingLevels = 2;
    TSearchStateData& s = p.State();
    s.ThreadCap = 4;
    s.RootBoard = &p.Root();
    s.FFMThreatLevel = 3;
    s.VerifyHeuristics = 0;
    const std::vector<TMove> legal = p.LegalFirstMoves();
    stubs.Candidates = {legal[0], legal[1]};
    TChessboard& root = p.Root();
    TChessboard& node = root.PlyStack->Snapshots[root.PliesLeft - 1];
    node = root;
    node.Parent = &root;
    node.PliesLeft = (u16)(root.PliesLeft - 2);
    node.Heur = SH_FINDFORCEDMATE;
    node.HeurParams = ComputeHeurParams(node);
    const bool mate = FindForcedMateThreadLevel<3, 0, false, true, false, 9>(node, 0x7FFE);

    SearchExtensions.FindForcedMateLauncher = installed;
    FFMStepCallees = TFFMStepCallees{};
    SplitStubs = nullptr;
    ASSERT_EQ(stubs.LauncherCalls, 1) << "the node was not split";
    EXPECT_EQ(SelectFFMWorkerStep(stubs.Values), (&FindForcedMateThreadLevel<3, 0, false, true, false, 9>))
        << "the slot's values do not choose the calling instance";
    EXPECT_EQ(mate, c.Mate) << "launcher answer " << (int)c.Answer;
    EXPECT_EQ(stubs.ChildSearches > 0, c.SearchesSelf) << "launcher answer " << (int)c.Answer;
}

INSTANTIATE_TEST_SUITE_P(Answers, FFMStepOnLauncherAnswer,
                         testing::Values(TSplitCase{FFMMateProved, true, false}, TSplitCase{0, false, false},
                                         TSplitCase{FFMThreadsNotStarted, false, true}, TSplitCase{253, false, false},
                                         TSplitCase{254, false, true}, TSplitCase{255, false, true}, TSplitCase{252, false, true}));

using TLauncherCall = u8 (*)(TChessboard&, u8, TMove*, u16);

struct TInstanceCase {
    const char* Name;
    TLauncherCall Launch;
    u8 Level;
    u8 Group;
    bool Rejected = false;  // the dispatch has no row for the values: every worker fails
};

const TInstanceCase InstanceCases[] = {
    {"level 2 partially", &FindMateMultithreadingLevelFFM<2, 255, false, true, false, 9>, 2, 255},
    {"level 0 yes", &FindMateMultithreadingLevelFFM<0, 1, false, true, false, 9>, 0, 1},
    {"level 7 no", &FindMateMultithreadingLevelFFM<7, 0, false, true, false, 11>, 7, 0},
    {"deep-level entry, partially", &FindMateMultithreadingLevelFFM<2, 255, false, true, false, -11>, 7, 255, true},
    {"deep-level entry, no", &FindMateMultithreadingLevelFFM<2, 0, false, true, false, -11>, 7, 0, true},
    {"level 3 with the moves log", &FindMateMultithreadingLevelFFM<3, 1, true, true, false, 9>, 3, 1},
};

class FFMWorkerThreads : public testing::TestWithParam<TInstanceCase> {};

// The node (a mate in three) with all of White's moves, and again without the mate in one: a launcher answer
// 1 is a move list of which the exact search mates one; the list with the mate in one is proved mate.
TEST_P(FFMWorkerThreads, RealInstancesSearchTheirShares)
{
    const TInstanceCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 3, error)) << error;
    p.Problem.SafeMode = 0;
    p.Problem.MultithreadingLevels = 3;
    SetUpTemporaryRegisterForSolve(p.Problem);
    const std::vector<TMove> legal = p.LegalFirstMoves();
    std::vector<bool> exact;
    for (const TMove& m : legal) exact.push_back(p.FindMateWithFirstMove(m) == SR_MATE);

    for (const bool withMateInOne : {true, false}) {
        std::vector<TMove> moves;
        bool anyMate = false;
        for (size_t i = 0; i < legal.size(); ++i) {
            if (!withMateInOne && MoveName(legal[i]) == "a1a8") continue;
            moves.push_back(legal[i]);
            anyMate = anyMate || exact[i];
        }
        TChessboard& root = p.Root();
        TSearchStateData& s = p.State();
        s.ThreadCap = 4;
        s.ContextNumber = 0;
        s.RootBoard = &root;
        s.FFMThreatLevel = c.Level;
        s.VerifyHeuristics = c.Group;
        s.PreliminaryPass = 0;
        s.CustomThreatLevel = 0;
        s.HandOverMode = 0;
        TChessboard& node = root.PlyStack->Snapshots[root.PliesLeft + 1];
        node = root;
        node.Parent = nullptr;
        node.Heur = SH_FINDFORCEDMATE;
        node.HeurParams = ComputeHeurParams(node);
        const u8 r = c.Launch(node, (u8)moves.size(), moves.data(), 0x7FFF);
        if (c.Rejected) {
            // Never "no mate" for moves no worker searched: the calling step searches them itself.
            EXPECT_EQ(r, FFMThreadsNotStarted) << c.Name;
            continue;
        }
        EXPECT_NE(r, FFMThreadsNotStarted) << c.Name << ": the workers did not run";
        EXPECT_TRUE(r == 0 || r == FFMMateProved) << c.Name << ": " << (int)r;
        if (r == FFMMateProved) {
            EXPECT_TRUE(anyMate) << c.Name << ": a mate that the exact search does not find";
        }
        if (withMateInOne) {
            EXPECT_EQ(r, FFMMateProved) << c.Name << ": the mate in one of a worker's share was not found";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMWorkerThreads, testing::ValuesIn(InstanceCases),
                         [](const testing::TestParamInfo<TInstanceCase>& info) {
                             std::string name;
                             for (const char* q = info.param.Name; *q; ++q) name += std::isalnum((unsigned char)*q) ? *q : '_';
                             return name;
                         });

// Root soundness and last-pass completeness with FindForcedMate forced, on one and on eight threads.
TEST(FFMWorkerThreads, KeySetsOnOneAndEightThreads)
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCorpusMates)
        if (c.N == 3 && cases.size() < 2) cases.push_back(c);
    for (const int threads : {1, 8}) ExpectForcedFindForcedMateKeySets(cases, {0, 2, 7}, threads);
}

} // namespace

namespace {

// Real passes whose steps split their nodes over eight threads: every first move of a two-rook mate in eight
// as the kept move; the launcher is called on the way, and every move a pass answers 1 for mates by the
// exact search.
std::atomic<int> RealLaunches{0};
u8 CountingLauncher(TChessboard& board, u8 count, TMove* moves, u16 depth, const TFFMLaunchValues& values)
{
    RealLaunches.fetch_add(1);
    return FindForcedMateMultithreadingLevel(board, count, moves, depth, values);
}

TEST(FFMWorkerThreads, PassesSplitOverEightThreadsProveOnlyMates)
{
    const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&CountingLauncher);
    RealLaunches = 0;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/3k4/8/8/8/R3K2R w - - 0 1", 8, error)) << error;
    p.Problem.SafeMode = 0;
    p.Problem.MultithreadingLevels = 3;
    SetUpTemporaryRegisterForSolve(p.Problem);
    std::vector<TMove> proved;
    for (const TMove& move : p.LegalFirstMoves()) {
        TChessboard& root = p.Root();
        TSearchStateData& s = p.State();
        s.ThreadCap = 8;
        s.ContextNumber = 0;
        s.RootBoard = &root;
        s.KeptMove = s.FirstMove = move;
        s.FFMThreatLevel = 2;
        s.VerifyHeuristics = 255;
        s.PreliminaryPass = 0;
        s.CustomThreatLevel = 0;
        root.Heur = SH_FINDFORCEDMATE;
        root.HeurParams = ComputeHeurParams(root);
        if (DispatchFindForcedMatePass<false>(root)) proved.push_back(move);
        root.Heur = 0;
        root.HeurParams = 0;
    }
    SearchExtensions.FindForcedMateLauncher = installed;
    EXPECT_GT(RealLaunches.load(), 0) << "no node was split";
    for (const TMove& move : proved) EXPECT_EQ(p.FindMateWithFirstMove(move), SR_MATE) << "false key " << MoveName(move);
}

} // namespace
