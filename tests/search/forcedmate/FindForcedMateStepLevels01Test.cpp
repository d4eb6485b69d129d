// The FindForcedMate steps of threat levels 0 (checking moves only) and 1, on the instances a solve runs:
// rows grouped by the phase of the node (entry and quick probe, candidates, the move loop with its polling,
// Black's replies with the level-3 retry and the capture fallback, the launcher and the share it hands a
// worker, the register, the moves log), each row on every instance of the two levels and three groups, and
// the proof audit of real passes at both levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "search/probes/FFMCandidateGenerators.h"
#include "search/boardfacts/MovesLog.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "searchthreads/FindForcedMateLauncher.h"
#include "tests/search/forcedmate/FindForcedMateStepSupport.h"

namespace {

using namespace FFMStepTesting;

using TStepRun = bool (*)(TChessboard&, u16);

struct TStepInstance {
    const char* Name;
    TStepRun Run;
    int Level;
    int Group;
    bool Log;
};

// The running instances of levels 0 and 1: every group, with and without the moves log.
const TStepInstance kLevel01Instances[] = {
    {"L0_yes", &FindForcedMateThreadLevel<0, 1, false, true, false, 9>, 0, 1, false},
    {"L0_no", &FindForcedMateThreadLevel<0, 0, false, true, false, 9>, 0, 0, false},
    {"L0_partially", &FindForcedMateThreadLevel<0, 255, false, true, false, 9>, 0, 255, false},
    {"L0_yes_log", &FindForcedMateThreadLevel<0, 1, true, true, false, 9>, 0, 1, true},
    {"L0_no_log", &FindForcedMateThreadLevel<0, 0, true, true, false, 9>, 0, 0, true},
    {"L0_partially_log", &FindForcedMateThreadLevel<0, 255, true, true, false, 9>, 0, 255, true},
    {"L1_yes", &FindForcedMateThreadLevel<1, 1, false, true, false, 9>, 1, 1, false},
    {"L1_no", &FindForcedMateThreadLevel<1, 0, false, true, false, 9>, 1, 0, false},
    {"L1_partially", &FindForcedMateThreadLevel<1, 255, false, true, false, 9>, 1, 255, false},
    {"L1_yes_log", &FindForcedMateThreadLevel<1, 1, true, true, false, 9>, 1, 1, true},
    {"L1_no_log", &FindForcedMateThreadLevel<1, 0, true, true, false, 9>, 1, 0, true},
    {"L1_partially_log", &FindForcedMateThreadLevel<1, 255, true, true, false, 9>, 1, 255, true},
};

// The instances with the 11-ply form of the quick probe: no level-0 or level-1 instance has it, so its caps
// are pinned on the level-2 and level-3 instances that run it.
const TStepInstance kEleven[] = {
    {"L2_yes_11", &FindForcedMateThreadLevel<2, 1, false, true, false, 11>, 2, 1, false},
    {"L2_no_11", &FindForcedMateThreadLevel<2, 0, false, true, false, 11>, 2, 0, false},
    {"L3_partially_11", &FindForcedMateThreadLevel<3, 255, false, true, false, 11>, 3, 255, false},
};

std::string Sanitized(std::string name)
{
    for (char& c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

// The logging instances write their log into the working folder: a scratch folder for the test.
struct TInstanceFolder {
    TTestFolder Folder;
    TWorkingFolder In{Folder.Path()};
};

// The position after a White move of `from` and a Black reply, in the slots of their plies. A line the
// board refuses ends the test: a search on the board of a refused move could run without end.
TChessboard& AfterMoves(TChessboard& from, const std::string& white, const std::string& black)
{
    TMove w = WhiteMoveOn(from, white);
    TChessboard& c = CopyIntoChildSlot(from);
    if (!c.MakeWhiteMove(&w)) throw std::runtime_error("refused White move " + white);
    TMove reply{};
    TMove replies[2 * MaxMovesPerPosition];
    int r = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(c.Fields[sq])) r += GenerateBlackFigureMoves(c, sq, replies + r);
    for (int i = 0; i < r; ++i)
        if (MoveName(replies[i]) == black) reply = replies[i];
    TChessboard& g = CopyIntoChildSlot(c);
    if (g.MakeBlackMove(&reply, false) <= 0) throw std::runtime_error("refused Black move " + black);
    return g;
}

bool StoredMate(TStepProblem& t, const TChessboard& board, u16 plies)
{
    return t.P.Problem.TemporaryRegister && t.P.Problem.TemporaryRegister->Find(plies, board, 0, 0) == TR_MATE;
}

// ---------------------------------------------------------------------------------------------------
// Entry: the quick probe's cap by the node's depth and plies, the heuristics it runs under (none in the
// group No, the node's without SH_FINDFORCEDMATE in the others), the words given back whatever it found,
// and the length a found mate is stored with: the cap, or the node's plies when the mate rests on the
// probe's additional moves (never the cap plus twice those moves), and nothing below ten root plies.

struct TQuickRow {
    const char* Name;
    int Moves;
    u16 Depth;
    int AskedPlies;
    int StoredBound;  // 0: nothing stored
    bool Allowance;
};

const TQuickRow kQuickRows[] = {
    {"depth8_plies21", 11, 8, 11, 11, false},   {"depth8_plies9_short_root", 5, 8, 9, 0, false},
    {"depth5_plies13", 7, 5, 7, 7, false},      {"unbounded_plies11", 6, kRootDepth, 11, 11, false},
    {"unbounded_plies13", 7, kRootDepth, 9, 9, false}, {"unbounded_plies13_allowance", 7, kRootDepth, 9, 13, true},
};

void ExpectQuickProbe(const TQuickRow& row, const TStepInstance& in, int level)
{
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, row.Moves, level, in.Group);
    EnableRegister(t.P);
    TChessboard& root = t.Root();
    root.Heur = SH_FINDFORCEDMATE | SH_SAVEQUEENROOK;
    root.HeurParams = ComputeHeurParams(root);
    const u32 heur = root.Heur, params = root.HeurParams;
    std::vector<int> asked;
    stubs.Values.Quicker = [&](TChessboard& b, int plies) {
        asked.push_back(plies);
        EXPECT_EQ(b.Heur & SH_FINDFORCEDMATE, 0u);
        EXPECT_EQ((b.Heur & SH_SAVEQUEENROOK) != 0, in.Group != 0) << "the probe's heuristics in group " << in.Group;
        if (row.Allowance) b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
        return true;
    };
    EXPECT_TRUE(in.Run(root, row.Depth));
    EXPECT_EQ(asked, std::vector<int>{row.AskedPlies});
    EXPECT_EQ(root.Heur, heur);
    EXPECT_EQ(root.HeurParams, params);
    const u16 p = root.PliesLeft;
    if (row.StoredBound == 0) {
        EXPECT_FALSE(StoredMate(t, root, p)) << "stored at a root of " << p << " plies";
    } else {
        EXPECT_TRUE(StoredMate(t, root, (u16)row.StoredBound));
        EXPECT_FALSE(StoredMate(t, root, (u16)(row.StoredBound - 2))) << "stored shorter than proved";
    }
    EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0);
}

class FFMLevels01QuickProbe : public ::testing::TestWithParam<std::tuple<TQuickRow, TStepInstance>> {};

TEST_P(FFMLevels01QuickProbe, CapHeuristicsAndStoredLength)
{
    const auto& [row, in] = GetParam();
    TInstanceFolder folder;
    ExpectQuickProbe(row, in, in.Level);
}

INSTANTIATE_TEST_SUITE_P(Rows, FFMLevels01QuickProbe, ::testing::Combine(::testing::ValuesIn(kQuickRows), ::testing::ValuesIn(kLevel01Instances)),
                         [](const auto& info) {
                             return Sanitized(std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name);
                         });

// The 11-ply form: eleven plies (at most the node's) whatever the node, also where the 9-ply form would ask 9.
TEST(FFMLevels01QuickProbe, ElevenPlyFormAsksElevenPlies)
{
    const TQuickRow rows[] = {{"unbounded_plies13", 7, kRootDepth, 11, 11, false}, {"unbounded_plies21", 11, kRootDepth, 11, 11, false},
                              {"depth8_plies21", 11, 8, 11, 11, false}};
    for (const TStepInstance& in : kEleven)
        for (const TQuickRow& row : rows) {
            SCOPED_TRACE(std::string(in.Name) + " " + row.Name);
            ExpectQuickProbe(row, in, in.Level);
        }
}

// The short depths answer by the mate tests alone, on the board's own plies or on a copy of three.
TEST(FFMLevels01Entry, ShortDepthsAnswerByTheMateTests)
{
    struct TRow {
        int Moves;
        u16 Depth;
        bool Mate;
    } rows[] = {{5, 1, false}, {5, 2, true}, {2, kRootDepth, true}, {4, 1, false}};
    for (const TStepInstance& in : kLevel01Instances)
        for (const TRow& row : rows) {
            TInstanceFolder folder;
            TStubbedCallees stubs;
            TStepProblem t("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", row.Moves, in.Level, in.Group);
            const u16 p = t.Root().PliesLeft;
            int quick = 0;
            stubs.Values.Quicker = [&](TChessboard&, int) { return ++quick, true; };
            EXPECT_EQ(in.Run(t.Root(), row.Depth), row.Mate) << in.Name << " moves " << row.Moves << " depth " << row.Depth;
            EXPECT_EQ(quick, 0) << "the quick probe ran at a short depth";
            EXPECT_EQ(t.Root().PliesLeft, p);
            EXPECT_EQ(t.Root().Parent, nullptr);
        }
}

// ---------------------------------------------------------------------------------------------------
// Candidates: level 0 plays checks only, so the queen captures its generator adds with two White queens are
// not tried there (level 1 tries them); a quiet candidate that stalemates proves nothing; a tablebase win
// only orders the list; and a list of 255 candidates is searched to its last entry.

class FFMLevels01Candidates : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01Candidates, LevelZeroTriesOnlyChecks)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    FFMStepCallees.GenerateCandidates = nullptr;
    TStepProblem t("3k4/8/8/8/8/8/1q5Q/Q3K3 w - - 0 1", 3, in.Level, in.Group);
    const TMove capture = t.Move("a1b2");
    TMove generated[256];
    const u8 n = GenerateFFMCandidates<0, false>(t.Root(), generated, false);
    bool listed = false;
    for (int i = 0; i < n; ++i) listed = listed || SameMove(generated[i], capture);
    ASSERT_TRUE(listed) << "the level-0 generator lists the queen capture";
    std::vector<std::string> played;
    stubs.Values.ChildMated = [&](TChessboard& g) {
        played.push_back(MoveName(g.Parent->LastMove));
        if (in.Level == 0) EXPECT_GE(g.Parent->BlackKingChecker, 0) << MoveName(g.Parent->LastMove) << " gives no check";
        return false;
    };
    EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
    const bool captureTried = std::find(played.begin(), played.end(), "a1b2") != played.end();
    EXPECT_EQ(captureTried, in.Level == 1) << in.Name;
    EXPECT_FALSE(played.empty());
}

TEST_P(FFMLevels01Candidates, QuietCandidateStalemateProvesNothing)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    {
        // Qc7 leaves the black king without a move and not in check.
        TStubbedCallees stubs;
        TStepProblem t("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 6, in.Level, in.Group);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("c1c7")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
        EXPECT_EQ(childCalls, 0);
        EXPECT_FALSE(StoredMate(t, t.Root(), t.Root().PliesLeft));
    }
    {
        // Ra2 gives no check and leaves Black one reply: mated below at level 1, never played at level 0.
        TStubbedCallees stubs;
        TStepProblem t("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 6, in.Level, in.Group);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("a1a2")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_EQ(in.Run(t.Root(), kRootDepth), in.Level == 1);
        EXPECT_EQ(childCalls, in.Level == 1 ? 1 : 0);
        EXPECT_EQ(StoredMate(t, t.Root(), t.Root().PliesLeft), in.Level == 1);
    }
}

TEST_P(FFMLevels01Candidates, TablebaseWinOnlyOrdersTheList)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const bool childrenMated : {false, true}) {
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 7, in.Level, in.Group);
        stubs.Values.Candidates = {t.Move("g2h2"), t.Move("d1h5")};
        stubs.Values.TablebaseAnswer = 1;
        stubs.Values.ChildMated = [childrenMated](TChessboard&) { return childrenMated; };
        EXPECT_EQ(in.Run(t.Root(), kRootDepth), childrenMated) << (childrenMated ? "children mated" : "children escape");
    }
}

TEST_P(FFMLevels01Candidates, LongListIsSearchedToItsLastEntry)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 4, in.Level, in.Group);
    stubs.Values.Candidates.assign(255, t.Move("g2h2"));
    const u16 p = t.Root().PliesLeft;
    int last = -1;
    stubs.Values.ChildMated = [&](TChessboard& g) {
        last = std::max<int>(last, g.PlyStack->SearchState.Data.MoveIndex[p]);
        return g.PlyStack->SearchState.Data.MoveIndex[p] == 254;
    };
    EXPECT_TRUE(in.Run(t.Root(), kRootDepth));
    EXPECT_EQ(last, 254);
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01Candidates, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The move loop: a skip above the node's parent cuts it short with no mate, also one ply below the skip
// depth (the skipped reply is not refuted); the node at the skip depth puts its move off as the mode says; a
// stop ends the node storing nothing; a held node waits out a skip aimed at another thread; and a stop for
// another thread that replaces a pending skip lets the node search on.

class FFMLevels01MoveLoop : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01MoveLoop, SkipBelowTheSkipDepthIsNoMate)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const int above : {1, 3}) {
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6, in.Level, in.Group);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("g2h2")};
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        TSolveState& st = t.P.Problem.SolveState;
        const u32 cuts = st.SkipCuts.load();
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(t.Root().PliesLeft + above), 0));
        EXPECT_FALSE(in.Run(t.Root(), kRootDepth)) << "skip " << above << " plies above";
        EXPECT_GT(st.SkipCuts.load(), cuts);
        EXPECT_FALSE(StoredMate(t, t.Root(), t.Root().PliesLeft));
        st.RestoreAfterSkip();
    }
}

TEST_P(FFMLevels01MoveLoop, PutOffMoveIsTriedWhereTheModeSays)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    const std::vector<std::vector<std::string>> orders = {
        {"g2h2", "d1h5", "c1b2"}, {"g2h2", "d1h5", "g2h2", "c1b2"}, {"g2h2", "d1h5", "c1b2", "g2h2"}};
    for (u8 mode = 0; mode < 3; ++mode) {
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 4, in.Level, in.Group);
        stubs.Values.Candidates = {t.Move("g2h2"), t.Move("d1h5"), t.Move("c1b2")};
        std::vector<std::string> tried;
        TSolveState& st = t.P.Problem.SolveState;
        const u16 p = t.Root().PliesLeft;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            tried.push_back(MoveName(g.Parent->LastMove));
            if (tried.size() == 1) EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, mode));
            return false;
        };
        EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
        EXPECT_EQ(tried, orders[mode]) << "mode " << (int)mode;
        EXPECT_EQ(st.GetState(), SS_RUN);
    }
}

TEST_P(FFMLevels01MoveLoop, StopEndsTheNodeWithoutStoring)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 6, in.Level, in.Group);
    EnableRegister(t.P);
    stubs.Values.Candidates = {t.Move("g2h2")};
    stubs.Values.ChildMated = [](TChessboard&) { return true; };
    t.P.Problem.SolveState.RequestStop();
    EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
    EXPECT_FALSE(StoredMate(t, t.Root(), t.Root().PliesLeft));
}

TEST_P(FFMLevels01MoveLoop, HeldNodeLeavesASkipToItsTarget)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 4, in.Level, in.Group);
    stubs.Values.Candidates = {t.Move("g2h2"), t.Move("d1h5")};
    int childCalls = 0;
    stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, false; };
    TSolveState& st = t.P.Problem.SolveState;
    const u16 other = (u16)(t.P.State().ContextNumber + 7);
    ASSERT_TRUE(st.RequestSkip(other, t.Root().PliesLeft, 2));
    TSearchStateData& s = t.P.State();
    s.StopLevel.store(1);
    std::thread release([&s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        s.StopLevel.store(2);
    });
    const bool mate = in.Run(t.Root(), kRootDepth);
    release.join();
    s.StopLevel.store(0);
    EXPECT_FALSE(mate);
    EXPECT_EQ(childCalls, 0);
    EXPECT_EQ(st.GetState(), SS_SKIPMOVE) << "another thread's skip was served";
    EXPECT_EQ(st.GetTarget(), other);
    st.RestoreAfterSkip();
}

TEST_P(FFMLevels01MoveLoop, StopForAnotherThreadReplacingASkipIsNoWait)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 4, in.Level, in.Group);
    stubs.Values.Candidates = {t.Move("g2h2"), t.Move("d1h5"), t.Move("c1b2")};
    TSolveState& st = t.P.Problem.SolveState;
    const u16 p = t.Root().PliesLeft;
    const u16 other = (u16)(t.P.State().ContextNumber + 7);
    std::vector<std::string> tried;
    stubs.Values.ChildMated = [&](TChessboard& g) {
        tried.push_back(MoveName(g.Parent->LastMove));
        if (tried.size() == 1) {
            EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, 1));
            EXPECT_TRUE(st.Raise(SS_STOP, other));
        }
        return false;
    };
    EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
    EXPECT_EQ(tried, (std::vector<std::string>{"g2h2", "d1h5", "c1b2"}));
    EXPECT_TRUE(st.IsStopped());
    EXPECT_EQ(st.GetTarget(), other);
}

// The lists the node publishes for its ply and its child's are there while the replies are searched and
// taken back when the node returns.
TEST_P(FFMLevels01MoveLoop, PublishedListsGoWithTheNode)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 4, in.Level, in.Group);
    stubs.Values.Candidates = {t.Move("g2h2")};
    const u16 p = t.Root().PliesLeft;
    stubs.Values.ChildMated = [p](TChessboard& g) {
        const TSearchStateData& d = g.PlyStack->SearchState.Data;
        EXPECT_NE(d.MoveList[p], nullptr);
        EXPECT_NE(d.MoveList[p - 1], nullptr);
        return true;
    };
    EXPECT_TRUE(in.Run(t.Root(), kRootDepth));
    for (const u16 ply : {p, (u16)(p - 1)}) {
        EXPECT_EQ(t.P.State().MoveList[ply], nullptr) << ply;
        EXPECT_EQ(t.P.State().MoveCount[ply], 0) << ply;
    }
}

// Returns along the line, by a rook that checks from a8 and a7 and a king that steps between h8, h7 and
// g8: a White move or a Black reply that brings back a position below the root fails the White move; one
// that brings back the root itself is searched (the root never counts as a repetition).
TEST_P(FFMLevels01MoveLoop, ReturnToAPositionBelowTheRootFailsTheMove)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    struct TRow {
        const char* Name;
        const char* Fen;
        std::vector<const char*> Line;  // White move, Black reply, ...
        bool Mate;
        bool BackReplySearched;  // the reply Kh7, which comes back to the earlier position
    } rows[] = {
        {"white_move_returns", "7k/8/8/8/8/8/8/R1K5 w - - 0 1", {"a1a8", "h8h7", "a8a7", "h7h8"}, false, false},
        {"black_reply_returns", "7k/8/8/8/8/8/8/R1K5 w - - 0 1", {"a1a8", "h8h7", "a8a7", "h7g8"}, false, false},
        {"black_reply_returns_to_the_root", "R7/7k/8/8/8/8/8/2K5 w - - 0 1", {"a8a7", "h7g8"}, true, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, 6, in.Level, in.Group);
        // The last pass: the group Yes filter's position test (a lone rook cannot mate in time) stays out.
        t.Root().Pass = 2;
        TChessboard* node = &t.Root();
        for (size_t i = 0; i + 1 < row.Line.size(); i += 2) node = &AfterMoves(*node, row.Line[i], row.Line[i + 1]);
        stubs.Values.Candidates = {WhiteMoveOn(*node, "a7a8")};
        bool backSearched = false;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            backSearched = backSearched || MoveName(g.LastMove).find("h7") != std::string::npos;
            return true;
        };
        EXPECT_EQ(in.Run(*node, kRootDepth), row.Mate);
        EXPECT_EQ(backSearched, row.BackReplySearched);
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01MoveLoop, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// Black's replies: the level-3 retry of a reply the level's own search did not refute, under a knight-check
// cycle of the line, with the ply stack's threat level 3 during the retry only; the capture fallback that
// mates one reply does not end the reply loop; and the conditions of the fallback searches.

// The line above the root made up as a knight-check cycle of eight moves: every Black move (a pawn move, so
// that no repetition walk crosses it) answers a knight check and takes nothing, White "takes" with the
// knight, and the board sixteen plies up equals the root.
struct TKnightCycleLine {
    TChessboard Boards[16];
    explicit TKnightCycleLine(TChessboard& root, int knightSquare, int pawnSquare)
    {
        const u16 p = root.PliesLeft;
        root.RootPliesLeft = (u16)(p + 16);
        root.LastMove.To = (u8)pawnSquare;
        for (int k = 1; k <= 16; ++k) {
            TChessboard& b = Boards[k - 1];
            b = root;
            b.Parent = k < 16 ? &Boards[k] : nullptr;
            b.PliesLeft = (u16)(p + k);
            if (k % 2 == 1) {
                b.BlackKingChecker = (i8)knightSquare;
                b.LastMove.To = (u8)knightSquare;
                b.Fields[pawnSquare] = EMPTY;
            }
        }
        root.Parent = &Boards[0];
    }
};

class FFMLevels01Replies : public ::testing::TestWithParam<TStepInstance> {};

u8 LevelSeen[8];
int LevelsSeen = 0;
TChessboard* CycleRoot = nullptr;
TMove CycleCandidate{};

u8 CycleCandidates(TChessboard& b, TMove* list)
{
    if (&b == CycleRoot) {
        list[0] = CycleCandidate;
        return 1;
    }
    if (LevelsSeen < 8) LevelSeen[LevelsSeen++] = b.PlyStack->SearchState.Data.FFMThreatLevel;
    return 0;
}

TEST_P(FFMLevels01Replies, KnightCheckCycleRetriesTheReplyAtLevelThree)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const bool cycle : {false, true}) {
        TStubbedCallees stubs;
        FFMStepCallees.SearchChild = nullptr;
        FFMStepCallees.GenerateCandidates = &CycleCandidates;
        TStepProblem t("7k/p7/8/8/8/8/6R1/K5N1 w - - 0 1", 6, in.Level, in.Group);
        CycleRoot = &t.Root();
        CycleCandidate = t.Move("g2h2");
        LevelsSeen = 0;
        std::unique_ptr<TKnightCycleLine> line;
        if (cycle) line = std::make_unique<TKnightCycleLine>(t.Root(), 6, 48);
        EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
        const std::vector<u8> seen(LevelSeen, LevelSeen + LevelsSeen);
        const std::vector<u8> expected = cycle ? std::vector<u8>{(u8)in.Level, 3} : std::vector<u8>{(u8)in.Level};
        EXPECT_EQ(seen, expected) << (cycle ? "knight-check cycle" : "no cycle");
        EXPECT_EQ(t.P.State().FFMThreatLevel, in.Level);
        t.Root().Parent = nullptr;
        CycleRoot = nullptr;
    }
}

TEST_P(FFMLevels01Replies, CaptureFallbackMatingOneReplyLeavesTheOthersToSearch)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const bool everyReply : {false, true}) {
        TStubbedCallees stubs;
        TStepProblem t("k7/8/8/3q4/8/8/8/K2Q2RB w - - 0 1", 4, in.Level, in.Group);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("d1d5")};
        stubs.Values.Fallback = [&s = stubs.Values, everyReply](TChessboard&) { return (i8)(everyReply || s.FallbackCalls == 1 ? 1 : 0); };
        EXPECT_EQ(in.Run(t.Root(), kRootDepth), everyReply);
        EXPECT_GE(stubs.Values.FallbackCalls, 2) << "the second reply was never searched";
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01Replies, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// At level 1 a quiet move after which the filter keeps no reply (Qc7: the black king has squares to go to
// and none it may enter) is a stalemate, not a mate: the move is refuted, nothing is searched below
// it and nothing is stored (in check, no reply left is a mate, which the check test answers first).
TEST(FFMLevels01Replies, FilterKeepingNoReplyWithoutCheckRefutesTheMove)
{
    for (const TStepInstance& in : kLevel01Instances) {
        if (in.Level != 1) continue;
        SCOPED_TRACE(in.Name);
        TInstanceFolder folder;
        TStubbedCallees stubs;
        TStepProblem t("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 6, in.Level, in.Group);
        EnableRegister(t.P);
        const TMove quiet = t.Move("c1c7");
        {
            TChessboard& c = CopyIntoChildSlot(t.Root());
            TMove m = quiet;
            ASSERT_TRUE(c.MakeWhiteMove(&m));
            ASSERT_LT(c.BlackKingChecker, 0);
            TMove replies[MaxMovesPerPosition];
            const int r = GenerateBlackFigureMoves(c, c.BlackKingSquare(), replies);
            ASSERT_GE(r, 2) << "the filter runs on two replies or more";
            const int kept = in.Group == 1 ? FilterAndOrderDefenderReplies<0, true, false>(c, (u8)r, replies)
                                           : FilterAndOrderDefenderReplies<0, false, false>(c, (u8)r, replies);
            ASSERT_EQ(kept, 0);
        }
        stubs.Values.Candidates = {quiet};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
        EXPECT_EQ(childCalls, 0);
        EXPECT_FALSE(StoredMate(t, t.Root(), t.Root().PliesLeft));
    }
}

// The capture fallback runs after a checking capture of Black's last queen or of a figure that leaves Black
// nothing that moves, with a White queen or rook and force enough; first without SH_FINDFORCEDMATE (and with
// SH_SKIPWORSTWHITEMOVES for two heavy White figures above thirteen plies), then, under a king-zone
// heuristic, once more with the fixed figure listed, the list given back afterwards.
struct TFallbackRow {
    const char* Name;
    const char* Fen;
    const char* Move;
    int Moves;
    u32 ExtraHeur;
    int Calls;
    int SkipWorst;  // -1: not asked
    int ListedSquare;  // the square listed during the second search, -1 none
};

const TFallbackRow kFallbackRows[] = {
    {"queen_won_15_plies", "k7/8/8/3q4/8/8/8/K2Q2RB w - - 0 1", "d1d5", 8, 0, 1, 1, -1},
    {"queen_won_13_plies", "k7/8/8/3q4/8/8/8/K2Q2RB w - - 0 1", "d1d5", 7, 0, 1, 0, -1},
    {"rook_won_nothing_left", "k7/8/8/3r4/8/8/8/K2Q2RB w - - 0 1", "d1d5", 4, 0, 1, -1, -1},
    {"no_capture", "k7/8/8/3q4/8/8/8/K2Q2RB w - - 0 1", "g1g8", 4, 0, 0, -1, -1},
    {"black_figure_moves", "k7/7r/8/3q4/8/8/8/K2Q2RB w - - 0 1", "d1d5", 4, 0, 0, -1, -1},
    {"rook_knight_kings_far", "k7/8/8/8/q7/5K2/8/R5N1 w - - 0 1", "a1a4", 4, 0, 0, -1, -1},
    {"rook_knight_kings_near", "k7/8/8/2K5/q7/8/8/R5N1 w - - 0 1", "a1a4", 4, 0, 1, -1, -1},
    {"minor_figures_only", "k7/8/8/3q4/8/1B6/7K/4NN2 w - - 0 1", "b3d5", 4, 0, 0, -1, -1},
    {"king_zone_second_search", "k7/8/8/3q4/8/8/8/K2Q2RB w - - 0 1", "d1d5", 4, SH_KEEPKINGONTHEEDGE, 2, -1, -1},
    {"king_zone_fixed_figure_listed", "k6b/6p1/8/3q4/8/8/8/K2Q2RN w - - 0 1", "d1d5", 4, SH_KEEPKINGONTHEEDGE, 2, -1, 63},
};

class FFMLevels01Fallback : public ::testing::TestWithParam<std::tuple<TFallbackRow, TStepInstance>> {};

TEST_P(FFMLevels01Fallback, RunsWhereTheConditionsHold)
{
    const auto& [row, in] = GetParam();
    TInstanceFolder folder;
    TStubbedCallees stubs;
    TStepProblem t(row.Fen, row.Moves, in.Level, in.Group);
    t.Root().Heur |= row.ExtraHeur;
    t.Root().HeurParams = ComputeHeurParams(t.Root());
    stubs.Values.Candidates = {t.Move(row.Move)};
    const u8 unblockCount = t.P.State().UnblockCount;
    std::vector<u32> heurs;
    std::vector<bool> listed;
    stubs.Values.Fallback = [&](TChessboard& g) {
        heurs.push_back(g.Heur);
        bool found = false;
        for (const u8 sq : g.DontLetFigureUnblock) found = found || (row.ListedSquare >= 0 && sq == row.ListedSquare);
        listed.push_back(found);
        return (i8)0;
    };
    EXPECT_FALSE(in.Run(t.Root(), kRootDepth));
    ASSERT_EQ((int)heurs.size(), row.Calls);
    for (const u32 h : heurs) EXPECT_EQ(h & SH_FINDFORCEDMATE, 0u);
    if (row.SkipWorst >= 0 && !heurs.empty()) EXPECT_EQ((heurs[0] & SH_SKIPWORSTWHITEMOVES) != 0, row.SkipWorst == 1);
    if (row.Calls == 2) {
        EXPECT_EQ(heurs[1] & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED), 0u);
        EXPECT_NE(heurs[1] & SH_SAVEQUEENROOK, 0u);
        EXPECT_NE(heurs[1] & SH_DONTLETPROMOTEDFIGUREMOVE, 0u);
        EXPECT_EQ((bool)listed[1], row.ListedSquare >= 0);
    }
    EXPECT_EQ(t.P.State().UnblockCount, unblockCount) << "the list was not given back";
}

INSTANTIATE_TEST_SUITE_P(Rows, FFMLevels01Fallback, ::testing::Combine(::testing::ValuesIn(kFallbackRows), ::testing::ValuesIn(kLevel01Instances)),
                         [](const auto& info) {
                             return Sanitized(std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name);
                         });

// The depth cap after a White queen move, on the checking step of the position test: four moves after a
// queen check while fewer than three black figures stand off the edge unlisted, else one move less; a rook
// check is never capped, and a depth of five gives four in every case. The level-0 steps of a pass keep the
// depth one below their own.
std::vector<u16> CappedDepths;
bool RecordCappedDepth(TChessboard&, u16 depth)
{
    CappedDepths.push_back(depth);
    return false;
}

TEST(FFMLevels01DepthCap, QueenCheckCapsTheChildDepth)
{
    struct TRow {
        const char* Fen;
        const char* Move;
        u16 Depth;
        u16 Capped;
    } rows[] = {
        {"4k3/8/2n2n2/8/8/8/8/Q3K2R w - - 0 1", "a1a8", 7, 4},  {"4k3/8/2n2n2/3b4/8/8/8/Q3K2R w - - 0 1", "a1a8", 7, 6},
        {"4k3/8/2n2n2/8/8/8/8/Q3K2R w - - 0 1", "h1h8", 7, 6},  {"4k3/8/2n2n2/3b4/8/8/8/Q3K2R w - - 0 1", "a1a8", 5, 4},
        {"4k3/8/2n2n2/8/8/8/8/Q3K2R w - - 0 1", "h1h8", 5, 4},
    };
    for (const TRow& row : rows)
        for (const bool capped : {true, false}) {
            SCOPED_TRACE(std::string(row.Fen) + " " + row.Move + " depth " + std::to_string(row.Depth) + (capped ? " capped" : " uncapped"));
            TStubbedCallees stubs;
            FFMStepCallees.SearchChild = &RecordCappedDepth;
            TStepProblem t(row.Fen, 7, 0, 0);
            stubs.Values.Candidates = {t.Move(row.Move)};
            CappedDepths.clear();
            const bool mate = capped ? FindForcedMateThreadLevel<0, 0, false, true, true, 0>(t.Root(), row.Depth)
                                     : FindForcedMateThreadLevel<0, 0, false, true, false, 9>(t.Root(), row.Depth);
            EXPECT_FALSE(mate);
            ASSERT_FALSE(CappedDepths.empty());
            for (const u16 d : CappedDepths) EXPECT_EQ(d, capped ? row.Capped : (u16)(row.Depth - 1));
        }
}

// ---------------------------------------------------------------------------------------------------
// The launcher at a node of a multithreading level: only 1 is a proved mate, 0 no mate, and 253 (its workers'
// smallest result, a position repetition) no mate either, the node taking over the repetition bound of the
// ply below; any other code (no thread started, or a code the launcher gives for no proof) leaves the moves
// to the node.

struct TLauncherRow {
    u8 Answer;
    bool ChildrenMated;
    bool Expected;
    bool SearchesItself;
};
const TLauncherRow kLauncherRows[] = {{1, false, true, false},   {0, true, false, false},   {FFMThreadsNotStarted, true, true, true},
                                      {253, false, false, false}, {253, true, false, false}, {254, false, false, true},
                                      {255, false, false, true}};

class FFMLevels01Launcher : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01Launcher, OnlyOneIsAMate)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const TLauncherRow& row : kLauncherRows) {
        SCOPED_TRACE("launcher answer " + std::to_string(row.Answer));
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = row.Answer;
        TStepProblem t(kQueenCaptureFen, 8, in.Level, in.Group);
        EnableRegister(t.P);
        TChessboard& g = NodeOfMultithreadingLevel(t);
        stubs.Values.Candidates = {WhiteMoveOn(g, "g3h3"), WhiteMoveOn(g, "d1h5")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, row.ChildrenMated; };
        t.P.State().PerPlyWord[g.PliesLeft] = 0;
        t.P.State().PerPlyWord[g.PliesLeft - 1] = 5;
        EXPECT_EQ(in.Run(g, kRootDepth - 1), row.Expected);
        if (row.Answer == 253) EXPECT_EQ(t.P.State().PerPlyWord[g.PliesLeft], 5) << "the repetition bound of the ply below";
        EXPECT_EQ(launcher.Call.Calls, 1);
        EXPECT_EQ(launcher.Call.Values.ThreatLevel, in.Level);
        EXPECT_EQ(launcher.Call.Values.VerifyHeuristics, in.Group);
        EXPECT_EQ(launcher.Call.Values.LogMoves, in.Log ? 1 : 0);
        EXPECT_EQ(childCalls > 0, row.SearchesItself);
        // A launcher's answer is its workers' business: the node stores nothing for it.
        if (!row.SearchesItself) EXPECT_FALSE(StoredMate(t, g, g.PliesLeft));
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01Launcher, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The hand-over: a worker's first node takes the share its launcher dealt it in place of its own
// candidates, searches it in order with its own move loop and never deals it out again (the node would
// split by every other condition), and answers only what it proved: a mate of a move of its share, or
// what the register already knows of the position; a skip or a stop that reaches the worker leaves it
// without a mate whatever its moves would have given. A reply whose search a skip cut short (a node below
// it counted it as done) leaves its move unproved and the worker goes on with its share; a skip cut on
// another thread leaves the worker's proof standing.

enum class THandOverEvent { None, SkipAbove, StopAll, StopThisWorker, StopSibling, OwnStop, CutBelow, CutElsewhere };

struct THandOverRow {
    const char* Name;
    int MateAt;  // the share entry whose replies are all mated, -1 none
    THandOverEvent Event;  // what happens during the first entry's first reply
    bool Mate;
    std::vector<int> Tried;  // the share entries played, in order
};

const THandOverRow kHandOverRows[] = {
    {"no_mate_in_the_share", -1, THandOverEvent::None, false, {0, 1, 2}},
    {"mate_by_the_last_entry", 2, THandOverEvent::None, true, {0, 1, 2}},
    {"skip_above_the_worker", 2, THandOverEvent::SkipAbove, false, {0}},
    {"stop_of_every_thread", 2, THandOverEvent::StopAll, false, {0}},
    {"stop_of_this_worker", 2, THandOverEvent::StopThisWorker, false, {0}},
    {"stop_of_a_sibling_worker", 2, THandOverEvent::StopSibling, true, {0, 1, 2}},
    {"line_decided_elsewhere", 2, THandOverEvent::OwnStop, false, {0}},
    {"skip_cut_below_a_mating_entry", 0, THandOverEvent::CutBelow, false, {0, 1, 2}},
    {"skip_cut_on_another_thread", 0, THandOverEvent::CutElsewhere, true, {0}},
};

int PreparedCount = -1;
int GeneratedLists = 0;
u8 CountGeneratedList(TChessboard& b, TMove* list)
{
    ++GeneratedLists;
    return StubCandidates(b, list);
}
u8 RecordPreparedCount(TChessboard&, u8 count, TMove*, i32* tablebase)
{
    PreparedCount = count;
    *tablebase = 0;
    return count;
}

// The steps of the position test (the checking step and its level-3 relaxation, the heuristic sub-test
// search) try their candidates as generated, also at a node deep enough for the move preparation, where the
// steps of a pass prepare them.
TEST(FFMLevels01Preparation, PositionTestStepsTryTheirCandidatesUnprepared)
{
    using TStepFn = bool (*)(TChessboard&, u16);
    const struct {
        const char* Name;
        TStepFn Step;
        bool Prepares;
    } rows[] = {
        {"position test checking step", &FindForcedMateThreadLevel<0, 0, false, true, true, 0>, false},
        {"its level-3 relaxation", &FindForcedMateThreadLevel<3, 0, false, true, true, 0>, false},
        {"level-0 step of a pass", &FindForcedMateThreadLevel<0, 0, false, true, false, 9>, true},
        {"level-3 step of a pass", &FindForcedMateThreadLevel<3, 0, false, true, false, 9>, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        FFMStepCallees.PrepareMoves = &RecordPreparedCount;
        TStepProblem t("4k3/8/2n2n2/8/8/8/8/Q3K2R w - - 0 1", 7, 0, 0);
        ASSERT_GE(t.Root().PliesLeft, 13);
        stubs.Values.Candidates = {t.Move("a1a8"), t.Move("h1h8")};
        PreparedCount = -1;
        int searched = 0;
        stubs.Values.ChildMated = [&searched](TChessboard&) { return ++searched, false; };
        EXPECT_FALSE(row.Step(t.Root(), 10));
        EXPECT_EQ(PreparedCount, row.Prepares ? 2 : -1);
        EXPECT_GE(searched, 2) << "both candidates are searched";
    }
}

// What happens in the worker while its first entry's first reply is searched.
void RaiseHandOverEvent(THandOverEvent event, TChessboard& g, u16 nodePlies)
{
    TSolveState& st = g.Problem->SolveState;
    const u16 context = ContextNumberOf(g.PlyStack->SearchState.Data);
    switch (event) {
    case THandOverEvent::None: break;
    case THandOverEvent::SkipAbove: EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(nodePlies + 2), 0)); break;
    case THandOverEvent::StopAll: st.RequestStop(); break;
    case THandOverEvent::StopThisWorker: EXPECT_TRUE(st.Raise(SS_STOP, context)); break;
    case THandOverEvent::StopSibling: EXPECT_TRUE(st.Raise(SS_STOP, (u16)(context + 1))); break;
    case THandOverEvent::OwnStop: EXPECT_TRUE(StopOwnThread(g)); break;
    case THandOverEvent::CutBelow:
        // What a node one ply below a put-off reply does when it leaves.
        st.SkipCuts.fetch_add(1, std::memory_order_acq_rel);
        ++g.PlyStack->SearchState.Data.SkipRepliesCountedDone;
        break;
    case THandOverEvent::CutElsewhere: st.SkipCuts.fetch_add(1, std::memory_order_acq_rel); break;
    }
}

// The node of a multithreading level with the three checking moves as the share of a worker.
struct THandOverNode {
    TStepProblem T;
    TChessboard* Node = nullptr;
    TMove Share[3];
    THandOverNode(const TStepInstance& in) : T(kQueenCaptureFen, 8, in.Level, in.Group)
    {
        EnableRegister(T.P);
        Node = &NodeOfMultithreadingLevel(T);
        Share[0] = WhiteMoveOn(*Node, "g3h3");
        Share[1] = WhiteMoveOn(*Node, "d1h5");
        Share[2] = WhiteMoveOn(*Node, "c1b2");
    }
    void HandOver()
    {
        TSearchStateData& s = T.P.State();
        s.HandOverMode = 2;
        s.HandedOverCount = 3;
        s.HandedOverMoves = Share;
    }
    int EntryOf(const TMove& m) const
    {
        for (int i = 0; i < 3; ++i)
            if (SameMove(Share[i], m)) return i;
        return -1;
    }
};

class FFMLevels01HandOver : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01HandOver, WorkerSearchesItsShareAndAnswersOnlyWhatItProved)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const THandOverRow& row : kHandOverRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = FFMMateProved;
        THandOverNode n(in);
        stubs.Values.Candidates = {n.Share[2]};
        FFMStepCallees.GenerateCandidates = &CountGeneratedList;
        FFMStepCallees.PrepareMoves = &RecordPreparedCount;
        GeneratedLists = 0;
        PreparedCount = -1;
        const u16 p = n.Node->PliesLeft;
        std::vector<int> tried;
        bool raised = false;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            const int entry = n.EntryOf(g.Parent->LastMove);
            if (tried.empty() || tried.back() != entry) tried.push_back(entry);
            if (!raised) {
                raised = true;
                RaiseHandOverEvent(row.Event, g, p);
            }
            return entry == row.MateAt;
        };
        int quick = 0;
        stubs.Values.Quicker = [&quick](TChessboard&, int) { return ++quick, false; };
        n.HandOver();
        const bool mate = in.Run(*n.Node, 0x7FFF);
        if (row.Event == THandOverEvent::OwnStop) LiftOwnThreadStop(*n.Node);
        EXPECT_EQ(mate, row.Mate);
        EXPECT_EQ(tried, row.Tried) << "the share in its order";
        EXPECT_EQ(launcher.Call.Calls, 0) << "the worker dealt its share out again";
        EXPECT_EQ(GeneratedLists, 0) << "the worker generated candidates of its own";
        EXPECT_EQ(PreparedCount, 3) << "the share is prepared as the node's own list";
        EXPECT_EQ(quick, 1) << "the quick probe runs on the worker's node before its share";
        EXPECT_EQ(n.T.P.State().HandOverMode, 0);
        EXPECT_EQ(StoredMate(n.T, *n.Node, p), row.Mate);
    }
}

// Without the hand-over the same node is dealt out: the rows above owe the absence of the launcher's call
// to the hand-over alone. The register answers a worker's node as any other, before its share is used,
// and the share serves that node only.
TEST_P(FFMLevels01HandOver, WorkerNodeIsSplitOnlyWithoutTheHandOverAndAnswersFromTheRegister)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    {
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = 0;
        THandOverNode n(in);
        stubs.Values.Candidates = {n.Share[0], n.Share[1], n.Share[2]};
        EXPECT_FALSE(in.Run(*n.Node, 0x7FFF));
        EXPECT_EQ(launcher.Call.Calls, 1);
    }
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "known mate" : "known no mate");
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        THandOverNode n(in);
        n.T.P.Problem.TemporaryRegister->InsertEntry(n.Node->PliesLeft, *n.Node, known);
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        n.HandOver();
        EXPECT_EQ(in.Run(*n.Node, 0x7FFF), known);
        EXPECT_EQ(childCalls, 0) << "the share was searched after the register answered";
        EXPECT_EQ(launcher.Call.Calls, 0);
        EXPECT_EQ(n.T.P.State().HandOverMode, 0) << "the share outlived its node";
    }
}

// The real launcher with the calling instance on two worker threads: the first worker takes the first and
// third moves, the second the second move; each searches its share in order, neither splits again, and the
// node answers a mate exactly when a move of a share mates.
std::atomic<int> RealLaunches{0};
u8 CountingLauncher(TChessboard& board, u8 count, TMove* moves, u16 depth, const TFFMLaunchValues& values)
{
    RealLaunches.fetch_add(1);
    return FindForcedMateMultithreadingLevel(board, count, moves, depth, values);
}

struct TWorkerSeen {
    std::mutex Lock;
    std::map<int, std::vector<int>> Entries;  // context -> the share entries played, in order
};

TEST_P(FFMLevels01HandOver, RealWorkersSearchTheirSharesWithoutSplittingAgain)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const int mateAt : {-1, 1, 2}) {
        SCOPED_TRACE("mating entry " + std::to_string(mateAt));
        TStubbedCallees stubs;
        // The support's fallback stub counts its calls on one plain counter, which the workers would share.
        FFMStepCallees.FallbackSearch = [](TChessboard&) { return (i8)0; };
        const TFFMLauncher previous = SearchExtensions.FindForcedMateLauncher.exchange(&CountingLauncher);
        RealLaunches = 0;
        THandOverNode n(in);
        TSearchStateData& s = n.T.P.State();
        s.ThreadCap = 2;
        s.ContextNumber = 0;
        const u32 base = GetChildThreadIndexBase(*n.Node);
        stubs.Values.Candidates = {n.Share[0], n.Share[1], n.Share[2]};
        TWorkerSeen seen;
        stubs.Values.ChildMated = [&n, &seen, mateAt](TChessboard& g) {
            const int entry = n.EntryOf(g.Parent->LastMove);
            {
                const std::lock_guard<std::mutex> lock(seen.Lock);
                std::vector<int>& e = seen.Entries[g.PlyStack->SearchState.Data.ContextNumber];
                if (e.empty() || e.back() != entry) e.push_back(entry);
            }
            return entry == mateAt;
        };
        const bool mate = in.Run(*n.Node, 0x7FFF);
        SearchExtensions.FindForcedMateLauncher.store(previous);
        EXPECT_EQ(mate, mateAt >= 0);
        EXPECT_EQ(RealLaunches.load(), 1) << "a worker dealt its share out again";
        if (mateAt < 0) EXPECT_FALSE(StoredMate(n.T, *n.Node, n.Node->PliesLeft));
        for (const auto& [context, entries] : seen.Entries)
            EXPECT_TRUE(context == (int)base || context == (int)base + 1) << "a move played on thread " << context;
        // Once one worker has proved its mate the launcher stops the other, which may end before any move
        // or between its two: what each played is a prefix of its share.
        const std::vector<int> first = seen.Entries[(int)base], second = seen.Entries[(int)base + 1];
        const auto isPrefix = [](const std::vector<int>& played, const std::vector<int>& share) {
            return played.size() <= share.size() && std::equal(played.begin(), played.end(), share.begin());
        };
        EXPECT_TRUE(isPrefix(first, {0, 2})) << first.size();
        EXPECT_TRUE(isPrefix(second, {1})) << second.size();
        if (mateAt < 0) {
            EXPECT_EQ(first, (std::vector<int>{0, 2}));
            EXPECT_EQ(second, std::vector<int>{1});
        } else {
            EXPECT_EQ(mateAt == 1 ? second.size() : first.size(), mateAt == 1 ? 1u : 2u) << "the mating worker's share";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01HandOver, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The register: a doubtful entry ends a FindForcedMate node of the first passes with no mate and is searched
// through in the last pass or without SH_FINDFORCEDMATE; a node White could take en passant at, or one
// whose squares suggest a castling right its line has lost, is neither looked up nor stored; a register
// without room stores nothing while the node still answers its mate (the rules of a step without the
// register, which no solve runs, are those of a running step whose problem's register takes nothing: no
// instance is built for a test alone).

class FFMLevels01Register : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01Register, DoubtfulEntryEndsOnlyTheFirstPassesOfAForcedMateNode)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    struct TRow {
        u8 Pass;
        bool FindForcedMate;
        bool Searched;
    } rows[] = {{1, true, false}, {2, true, true}, {1, false, true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE("pass " + std::to_string(row.Pass) + (row.FindForcedMate ? " with" : " without") + " SH_FINDFORCEDMATE");
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6, in.Level, in.Group);
        EnableRegister(t.P);
        TChessboard& root = t.Root();
        root.Pass = row.Pass;
        root.Heur = row.FindForcedMate ? (u32)SH_FINDFORCEDMATE : (u32)SH_SAVEQUEENROOK;
        root.HeurParams = ComputeHeurParams(root);
        t.P.Problem.TemporaryRegister->Add(root.PliesLeft, root, root.Heur, root.HeurParams);
        ASSERT_EQ(t.P.Problem.TemporaryRegister->Find(root.PliesLeft, root, root.Heur, root.HeurParams), TR_DOUBTFUL);
        stubs.Values.Candidates = {t.Move("g2h2")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_EQ(in.Run(root, kRootDepth), row.Searched);
        EXPECT_EQ(childCalls > 0, row.Searched);
    }
}

TEST_P(FFMLevels01Register, EnPassantNodeIsNeitherLookedUpNorStored)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const char* reply : {"a7a5", "a7a6"}) {
        SCOPED_TRACE(reply);
        const bool enPassant = std::string(reply) == "a7a5";
        TStubbedCallees stubs;
        TStepProblem t("7k/p7/8/1P6/8/8/6R1/K2Q4 w - - 0 1", 7, in.Level, in.Group);
        EnableRegister(t.P);
        TChessboard& g = AfterMoves(t.Root(), "d1d2", reply);
        // Known as no mate: a node that looks itself up answers that at once.
        t.P.Problem.TemporaryRegister->InsertEntry(g.PliesLeft, g, false);
        stubs.Values.Candidates = {WhiteMoveOn(g, "g2h2")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_EQ(in.Run(g, kRootDepth - 1), enPassant);
        EXPECT_EQ(childCalls > 0, enPassant);
        EXPECT_FALSE(StoredMate(t, g, g.PliesLeft));
    }
}

// Castling: the register's key is the squares alone, so a node whose king and rook stand where castling
// would still be allowed is looked up and stored only while the line has kept that right; one whose rook or
// king left and came back, or whose rook was not there to castle with at the root, is neither. Each line
// leads back to the root's squares or to squares a pawn move apart, so the rows differ by the line alone.
struct TCastlingRow {
    const char* Name;
    const char* Fen;
    std::vector<const char*> Line;  // White move, Black reply, ...
    bool Usable;
};

const TCastlingRow kCastlingRows[] = {
    {"white_castling_kept", "4k3/8/8/8/8/8/8/3QK2R w K - 0 1", {"d1d2", "e8f8", "d2d1", "f8e8"}, true},
    {"white_rook_left_and_came_back", "4k3/8/8/8/8/8/8/3QK2R w K - 0 1", {"h1h2", "e8f8", "h2h1", "f8e8"}, false},
    {"white_king_left_and_came_back", "4k3/8/8/8/8/8/8/3QK2R w K - 0 1", {"e1f1", "e8f8", "f1e1", "f8e8"}, false},
    {"white_right_lost_before_the_root", "4k3/8/8/8/8/8/8/3QK2R w - - 0 1", {"d1d2", "e8f8", "d2d1", "f8e8"}, false},
    {"black_castling_kept", "r3k3/7p/8/8/8/8/8/3QK3 w q - 0 1", {"d1d2", "h7h6", "d2d1", "h6h5"}, true},
    {"black_rook_left_and_came_back", "r3k3/7p/8/8/8/8/8/3QK3 w q - 0 1", {"d1d2", "a8a7", "d2d1", "a7a8"}, false},
};

TEST_P(FFMLevels01Register, CastlingNodeIsLookedUpAndStoredOnlyWhileTheLineKeepsTheRight)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const TCastlingRow& row : kCastlingRows)
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(row.Name) + (known ? " known as no mate" : " unknown"));
            TStubbedCallees stubs;
            TStepProblem t(row.Fen, 7, in.Level, in.Group);
            EnableRegister(t.P);
            TChessboard* node = &t.Root();
            for (size_t i = 0; i + 1 < row.Line.size(); i += 2) node = &AfterMoves(*node, row.Line[i], row.Line[i + 1]);
            // Known as no mate: a node that looks itself up answers that at once.
            if (known) t.P.Problem.TemporaryRegister->InsertEntry(node->PliesLeft, *node, false);
            stubs.Values.Candidates = {WhiteMoveOn(*node, "d1e2")};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
            const bool lookedUp = known && row.Usable;
            EXPECT_EQ(in.Run(*node, kRootDepth - 2), !lookedUp);
            EXPECT_EQ(childCalls > 0, !lookedUp);
            if (!known) EXPECT_EQ(StoredMate(t, *node, node->PliesLeft), row.Usable);
        }
}

TEST_P(FFMLevels01Register, FullRegisterStoresNothingAndTheMateStands)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const bool room : {true, false}) {
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6, in.Level, in.Group);
        EnableRegister(t.P);
        if (!room) t.P.Problem.TemporaryRegister->SetMemoryBudget(0);
        stubs.Values.Candidates = {t.Move("g2h2")};
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        EXPECT_TRUE(in.Run(t.Root(), kRootDepth));
        EXPECT_EQ(StoredMate(t, t.Root(), t.Root().PliesLeft), room) << (room ? "room" : "no room");
    }
}

// A mate of the move loop is stored with the node's plies, which its children's answers prove, not with
// the shorter bound of its depth nor with twice an enclosing deepening's additional moves added.
TEST_P(FFMLevels01Register, MoveLoopMateIsStoredWithTheNodesPlies)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    for (const u8 allowance : {0, 1}) {
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6, in.Level, in.Group);
        EnableRegister(t.P);
        t.P.State().AdditionalMovesUsed = allowance;
        stubs.Values.Candidates = {t.Move("g2h2")};
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        const u16 p = t.Root().PliesLeft;
        EXPECT_TRUE(in.Run(t.Root(), 4));
        EXPECT_TRUE(StoredMate(t, t.Root(), p)) << "allowance " << (int)allowance;
        EXPECT_FALSE(StoredMate(t, t.Root(), (u16)(p - 2))) << "stored within the depth's bound";
        EXPECT_EQ(t.P.State().AdditionalMovesUsed, allowance);
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01Register, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The moves log of the logging instances: the mating White move's line, its replies and the mate line
// under it; a node below the root whose generator gives nothing writes its doubtful line naming
// FindForcedMate; a short node below the root that its depth bounds writes the end of the FindForcedMate depth.

template <int T, int G>
std::vector<std::string> LogOf(const std::function<bool(TStepProblem&)>& run)
{
    TTestFolder folder;
    std::vector<std::string> lines;
    {
        const TWorkingFolder in(folder.Path());
        TStepProblem t(kQueenCaptureFen, 8, T, G);
        t.P.Problem.Id = 61;
        OpenMovesLog(t.Root().PlyStack->SearchState);
        (void)run(t);
        if (t.P.State().MovesLogFile) std::fflush(t.P.State().MovesLogFile);
        lines = ReadLogLines(folder / "MovesLogger_problem61_thread0.log");
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

template <int T, int G>
void ExpectLogLines()
{
    SCOPED_TRACE("level " + std::to_string(T) + " group " + std::to_string(G));
    {
        TStubbedCallees stubs;
        const auto lines = LogOf<T, G>([&](TStepProblem& t) {
            stubs.Values.Candidates = {t.Move("g2h2")};
            stubs.Values.ChildMated = [](TChessboard&) { return true; };
            return FindForcedMateThreadLevel<T, G, true, true, false, 9>(t.Root(), kRootDepth);
        });
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(Contains(lines, "\t1.Rg2-h2")) << lines[1];
        EXPECT_TRUE(Contains(lines, "\t\t1 ... ")) << lines[2];
        EXPECT_EQ(lines.back(), "\t1.mate");
    }
    {
        TStubbedCallees stubs;
        const auto lines = LogOf<T, G>([&](TStepProblem& t) {
            TChessboard& g = AfterMoves(t.Root(), "g2g3", "a7a6");
            stubs.Values.Candidates.clear();
            return FindForcedMateThreadLevel<T, G, true, true, false, 9>(g, kRootDepth - 1);
        });
        EXPECT_TRUE(Contains(lines, "doubtful (" + std::string(GetSpecialHeuristicName(SH_FINDFORCEDMATE)) + ")"));
    }
    {
        TStubbedCallees stubs;
        const auto lines = LogOf<T, G>([&](TStepProblem& t) {
            TChessboard& g = AfterMoves(t.Root(), "g2g3", "a7a6");
            return FindForcedMateThreadLevel<T, G, true, true, false, 9>(g, 1);
        });
        EXPECT_TRUE(Contains(lines, "end of FindForcedMate depth"));
    }
}

TEST(FFMLevels01MovesLog, LinesOfTheLoggingInstances)
{
    ExpectLogLines<0, 1>();
    ExpectLogLines<0, 0>();
    ExpectLogLines<0, 255>();
    ExpectLogLines<1, 1>();
    ExpectLogLines<1, 0>();
    ExpectLogLines<1, 255>();
}

// ---------------------------------------------------------------------------------------------------
// Proof audit: real steps at levels 0 and 1 in every group, every true answer and every stored mate
// confirmed by the exact search. The mates in three and four are searched with a depth of four moves on a
// longer stipulation, so that the quick probe leaves them to the move loop, whose children are real steps.

class FFMLevels01ProofAudit : public ::testing::TestWithParam<TStepInstance> {};

TEST_P(FFMLevels01ProofAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    const TStepInstance& in = GetParam();
    TInstanceFolder folder;
    struct TAuditCase {
        const char* Fen;
        u16 Depth;
    } cases[] = {
        {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4}, {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4},
        {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4},        {"8/1pp5/8/4R3/3R4/8/K7/5k2 w - - 0 1", kRootDepth},
        {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", kRootDepth},   {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", kRootDepth},
    };
    std::vector<std::pair<std::string, u16>> runs;
    for (const TAuditCase& c : cases) runs.emplace_back(c.Fen, c.Depth);
    // Seeded positions with a depth of three moves: the children's mate-in-two tests answer the loop.
    for (const std::string& fen : SeededPositions(6101, 8)) runs.emplace_back(fen, 3);
    TAuditScope audit;
    int trues = 0;
    for (const auto& [fen, depth] : runs) {
        TStepProblem t(fen, kProblemMoves, in.Level, in.Group);
        EnableRegister(t.P);
        trues += in.Run(t.Root(), depth) ? 1 : 0;
    }
    ExpectAuditedMatesProved(audit, trues);
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels01ProofAudit, ::testing::ValuesIn(kLevel01Instances),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
