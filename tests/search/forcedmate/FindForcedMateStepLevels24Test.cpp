// The FindForcedMate steps of threat levels 2 to 4, the level-2 and level-3 steps with the 11-ply check, the
// entry step of the deep levels and the two steps of the position test: each phase's rules as rows over every
// running instance of these levels (stubbed callees, small positions), and the proof audit of real searches.
//
// Level 4 is built only with the 9-ply check; the rules of the 11-ply check are those of its form, not of
// its level (the level chooses the generators alone), so the level-2 and level-3 steps with that check
// carry its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <stdexcept>

#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "search/forcedmate/FindForcedMateWorkerCall.h"
#include "search/boardfacts/MovesLog.h"
#include "search/searchstate/SolveStatePolling.h"
#include "searchthreads/FindForcedMateLauncher.h"
#include "tests/search/forcedmate/FindForcedMateStepSupport.h"

namespace {

using namespace FFMStepTesting;

using TStepRun = bool (*)(TChessboard&, u16);

struct TStepInstance {
    const char* Name;
    TStepRun Run;
    TFFMStepKey Key;
};

template <int T, int G, bool Log, bool Cap, int Q>
TStepInstance Instance(const char* name)
{
    return {name, &FindForcedMateThreadLevel<T, G, Log, true, Cap, Q>, TFFMStepKey{T, G, Log, true, Cap, Q}};
}

const TStepInstance kInstances[] = {
    Instance<2, 1, false, false, 9>("level2_yes"),
    Instance<2, 0, false, false, 9>("level2_no"),
    Instance<2, 255, false, false, 9>("level2_partially"),
    Instance<2, 1, true, false, 9>("level2_yes_logged"),
    Instance<2, 0, true, false, 9>("level2_no_logged"),
    Instance<2, 255, true, false, 9>("level2_partially_logged"),
    Instance<3, 1, false, false, 9>("level3_yes"),
    Instance<3, 0, false, false, 9>("level3_no"),
    Instance<3, 255, false, false, 9>("level3_partially"),
    Instance<3, 1, true, false, 9>("level3_yes_logged"),
    Instance<3, 0, true, false, 9>("level3_no_logged"),
    Instance<3, 255, true, false, 9>("level3_partially_logged"),
    Instance<4, 1, false, false, 9>("level4_yes"),
    Instance<4, 0, false, false, 9>("level4_no"),
    Instance<4, 255, false, false, 9>("level4_partially"),
    Instance<4, 1, true, false, 9>("level4_yes_logged"),
    Instance<4, 0, true, false, 9>("level4_no_logged"),
    Instance<4, 255, true, false, 9>("level4_partially_logged"),
    Instance<2, 1, false, false, 11>("level2_yes_check11"),
    Instance<2, 0, false, false, 11>("level2_no_check11"),
    Instance<2, 255, false, false, 11>("level2_partially_check11"),
    Instance<3, 1, false, false, 11>("level3_yes_check11"),
    Instance<3, 0, false, false, 11>("level3_no_check11"),
    Instance<3, 255, false, false, 11>("level3_partially_check11"),
    Instance<2, 1, false, false, -11>("entry_yes"),
    Instance<2, 0, false, false, -11>("entry_no"),
    Instance<2, 255, false, false, -11>("entry_partially"),
    Instance<3, 0, false, false, 3>("position_test_threat"),
    Instance<3, 0, false, true, 0>("position_test_checks_relaxed"),
};

bool IsEntry(const TFFMStepKey& k) { return k.QuickDepth == -11; }
bool HasQuickerMateCheck(const TFFMStepKey& k) { return k.QuickDepth != -11 && k.QuickDepth != 0; }

int GeneratorCalls = 0;
u8 CountedCandidates(TChessboard& board, TMove* list)
{
    ++GeneratorCalls;
    return StubCandidates(board, list);
}

bool StoredAsMate(TStepProblem& t, const TChessboard& node, u16 plies) { return t.P.Problem.TemporaryRegister->Find(plies, node, 0, 0) == TR_MATE; }

// The logging instances write their log into a scratch working folder.
class FFMLevels24 : public ::testing::TestWithParam<TStepInstance> {
protected:
    void SetUp() override
    {
        if (GetParam().Key.LogMoves) {
            Folder = std::make_unique<TTestFolder>();
            In = std::make_unique<TWorkingFolder>(Folder->Path());
        }
    }
    void TearDown() override
    {
        In.reset();
        Folder.reset();
    }
    std::unique_ptr<TTestFolder> Folder;
    std::unique_ptr<TWorkingFolder> In;
};

const char* const kMateInOneFen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
// Rh2 leaves Black the one reply Ka7 (no filter runs on it); Ra1 mates.
const char* const kOneReplyFen = "k7/2K5/8/8/8/8/8/7R w - - 0 1";

// ---------------------------------------------------------------------------------------------------
// Entry and short depths: a node of three plies, or one whose depth bound is three plies or less, answers by
// the mate-in-one and mate-in-two tests on its own plies (the board keeps them), uses no candidate, and drops
// a hand-over. The entry step of the deep levels has no depth bound: only the board's plies decide.

TEST_P(FFMLevels24, ShortNodesAnswerByTheMateTestsAndDropAHandOver)
{
    const TStepInstance& step = GetParam();
    struct TCase {
        const char* Name;
        int Moves;
        u16 Depth;
        bool HandOver;
    };
    const TCase cases[] = {
        {"three plies with a hand-over waiting", 2, kRootDepth, true},
        {"depth 2 over seven plies", 4, 2, false},
        {"depth 1 over seven plies", 4, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStubbedCallees stubs;
        FFMStepCallees.GenerateCandidates = &CountedCandidates;
        TStepProblem t(kMateInOneFen, c.Moves);
        stubs.Values.Candidates = {t.Move("a1a8")};
        static TMove handed[1];
        TSearchStateData& s = t.P.State();
        if (c.HandOver) {
            handed[0] = t.Move("a1a2");
            s.HandOverMode = 2;
            s.HandedOverCount = 1;
            s.HandedOverMoves = handed;
        }
        GeneratorCalls = 0;
        const u16 plies = t.Root().PliesLeft;
        EXPECT_TRUE(step.Run(t.Root(), c.Depth)) << step.Name;
        EXPECT_EQ(t.Root().PliesLeft, plies);
        EXPECT_EQ(s.HandOverMode, 0) << "a hand-over outlived its node";
        const bool searchesItsCandidates = IsEntry(step.Key) && plies > 3;
        EXPECT_EQ(GeneratorCalls, searchesItsCandidates ? 1 : 0) << step.Name;
    }
}

// ---------------------------------------------------------------------------------------------------
// The quicker-mate check: (position, plies, depth) -> the plies it searches, for the 9-ply form, the 11-ply
// form and the short form of the position test; the entry step and the checks step of the position test run
// none. A mate it finds is stored with the plies of the search that found it (never more than the node's).

struct TCapRow {
    const char* Name;
    const char* Fen;
    int Moves;
    u16 Depth;
    const char* White;  // the node two plies below the root, when set
    const char* Black;
    u32 Heur;
    int Nine, Eleven, Short;
    int NineGroupNo;  // the 9-ply form in the group No, where it differs (0: the same)
};

constexpr const char* kQuietFen = "7k/8/8/8/8/8/8/KR6 w - - 0 1";

const TCapRow kCapRows[] = {
    {"thirteen plies, no check", kQuietFen, 7, kRootDepth, nullptr, nullptr, 0, 9, 11, 3, 0},
    {"eleven plies", kQuietFen, 6, kRootDepth, nullptr, nullptr, 0, 11, 11, 11, 0},
    {"nine plies", kQuietFen, 6, kRootDepth, "b1b2", "h8g8", 0, 9, 11, 3, 0},
    {"depth 8 over 21 plies", kQuietFen, 11, 8, nullptr, nullptr, 0, 11, 11, 11, 0},
    {"depth 5 over 21 plies", kQuietFen, 11, 5, nullptr, nullptr, 0, 7, 7, 7, 0},
    {"queen check that a knight takes", "k7/8/8/8/8/2q5/8/K2N4 w - - 0 1", 7, kRootDepth, nullptr, nullptr, 0, 13, 11, 3, 0},
    {"rook check", "k7/8/8/8/8/8/8/K6r w - - 0 1", 7, kRootDepth, nullptr, nullptr, 0, 11, 11, 3, 0},
    {"White's last move took the queen", kQueenCaptureFen, 8, kRootDepth, "d1d5", "a7a6", 0, 13, 11, 3, 0},
    {"the black king left the corner for g7", kQuietFen, 8, kRootDepth, "a1a2", "h8g7", 0, 11, 11, 3, 0},
    {"the black king stayed on the edge", kQuietFen, 8, kRootDepth, "a1a2", "h8g8", 0, 9, 11, 3, 0},
    // Under the sweeping-rook heuristic only rooks count as takers of the checking queen; the group No
    // runs the check without any heuristic.
    {"queen check that only a bishop takes, sweeping rook", "k7/8/8/8/8/2q5/8/K3B3 w - - 0 1", 7, kRootDepth, nullptr, nullptr,
     SH_SWEEPINGWHITEROOK, 11, 11, 3, 13},
};

int ExpectedCheckPlies(const TCapRow& row, const TFFMStepKey& k)
{
    switch (k.QuickDepth) {
    case 9: return k.Group == 0 && row.NineGroupNo != 0 ? row.NineGroupNo : row.Nine;
    case 11: return row.Eleven;
    case 3: return row.Short;
    default: return 0;
    }
}

TEST_P(FFMLevels24, QuickerMateCheckSearchesThePliesOfItsForm)
{
    const TStepInstance& step = GetParam();
    for (const TCapRow& row : kCapRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, row.Moves, step.Key.Level, step.Key.Group);
        EnableRegister(t.P);
        t.Root().Heur = SH_FINDFORCEDMATE | row.Heur;
        t.Root().HeurParams = ComputeHeurParams(t.Root());
        TChessboard& node = row.White ? NodeAfter(t, row.White, row.Black) : t.Root();
        const u32 heur = node.Heur, params = node.HeurParams;
        std::vector<int> searched;
        stubs.Values.Quicker = [&searched](TChessboard&, int plies) {
            searched.push_back(plies);
            return true;
        };
        const u16 depth = row.White ? (u16)(row.Depth - 1) : row.Depth;
        const int expected = ExpectedCheckPlies(row, step.Key);
        EXPECT_EQ(step.Run(node, depth), expected != 0) << step.Name;
        EXPECT_EQ(node.Heur, heur);
        EXPECT_EQ(node.HeurParams, params);
        if (expected == 0) {
            EXPECT_TRUE(searched.empty()) << step.Name << ": a form without the check ran one";
            continue;
        }
        EXPECT_EQ(searched, std::vector<int>{expected}) << step.Name;
        const u16 stored = std::min<u16>(node.PliesLeft, (u16)expected);
        EXPECT_TRUE(StoredAsMate(t, node, stored)) << step.Name << ": not stored within " << stored;
        EXPECT_FALSE(StoredAsMate(t, node, (u16)(stored - 2))) << step.Name << ": stored shorter than searched";
    }
}

// The check runs under the word of the step's group, and the node has its own word again afterwards: the
// group No runs it without any heuristic; Yes drops the FindForcedMate bit (and the surrounded-king bit of a
// custom threat level); Partially also trades a strict edge heuristic for the surrounded king with queen and
// bishop alone (and a plain one with four officers, no queen and one rook at most, the kings apart), the
// strict flag taken for the check and put back.
TEST_P(FFMLevels24, QuickerMateCheckRunsUnderTheGroupsWord)
{
    const TStepInstance& step = GetParam();
    struct TCase {
        const char* Name;
        const char* Fen;
        u32 Heur;
        u8 Strict;
        u8 Custom;
        u32 Yes, Partially;  // the word of the check in the two groups (No: always 0)
    };
    const u32 edge = SH_KEEPKINGONTHEEDGE, surround = SH_ASSERTBLACKKINGSURROUNDED;
    const TCase cases[] = {
        {"strict edge, queen and bishop", "7k/8/8/8/8/8/8/KQB5 w - - 0 1", edge, 1, 0, edge, surround},
        {"strict edge, queen and rook", "7k/8/8/8/8/8/8/KQR5 w - - 0 1", edge, 1, 0, edge, edge},
        {"plain edge, four officers and one rook", "7k/8/8/8/8/8/8/KRBBN3 w - - 0 1", edge, 0, 0, edge, surround},
        {"surrounded king of a custom level", "7k/8/8/8/8/8/8/KQB5 w - - 0 1", surround, 0, 1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStubbedCallees stubs;
        TStepProblem t(c.Fen, 7, step.Key.Level, step.Key.Group);
        TSearchStateData& s = t.P.State();
        s.KeepKingOnTheEdgeStrict = c.Strict;
        s.CustomThreatLevel = c.Custom;
        t.Root().Heur = SH_FINDFORCEDMATE | c.Heur;
        t.Root().HeurParams = ComputeHeurParams(t.Root());
        const u32 heur = t.Root().Heur, params = t.Root().HeurParams;
        std::vector<u32> words;
        std::vector<int> strict;
        stubs.Values.Quicker = [&](TChessboard& b, int) {
            words.push_back(b.Heur);
            strict.push_back(b.PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict);
            return false;
        };
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth));
        EXPECT_EQ(t.Root().Heur, heur);
        EXPECT_EQ(t.Root().HeurParams, params);
        EXPECT_EQ(s.KeepKingOnTheEdgeStrict, c.Strict) << "the strict flag was not put back";
        if (!HasQuickerMateCheck(step.Key)) {
            EXPECT_TRUE(words.empty());
            continue;
        }
        ASSERT_EQ(words.size(), 1u);
        const u32 expected = step.Key.Group == 0 ? 0 : step.Key.Group == 1 ? c.Yes : c.Partially;
        EXPECT_EQ(words[0], expected) << step.Name;
        const bool strictTaken = step.Key.Group == 255 && c.Strict && (c.Heur & edge);
        EXPECT_EQ(strict[0], strictTaken ? 0 : c.Strict) << step.Name;
    }
}

// ---------------------------------------------------------------------------------------------------
// Candidates: a tablebase answer only orders and cuts the list (the moves it keeps are searched, and here
// every child escapes); a list of 255 candidates is searched to its last move.

TEST_P(FFMLevels24, TablebaseWinOnlyCutsTheList)
{
    const TStepInstance& step = GetParam();
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 7);
    stubs.Values.Candidates = {t.Move("g2g3"), t.Move("d1d2")};
    stubs.Values.TablebaseAnswer = 1;
    int children = 0;
    stubs.Values.ChildMated = [&children](TChessboard&) { return ++children, false; };
    EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name << ": a tablebase win read as a proved mate";
    EXPECT_GT(children, 0) << "the kept moves were not searched";
}

TEST_P(FFMLevels24, FullCandidateListIsSearchedToItsLastMove)
{
    const TStepInstance& step = GetParam();
    TStubbedCallees stubs;
    TStepProblem t(kOneReplyFen, 4);
    stubs.Values.Candidates.assign(254, t.Move("h1h2"));
    stubs.Values.Candidates.push_back(t.Move("h1a1"));
    EXPECT_TRUE(step.Run(t.Root(), kRootDepth)) << step.Name << ": the last of 255 candidates was not searched";
    stubs.Values.Candidates.back() = t.Move("h1h3");
    EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name;
}

// ---------------------------------------------------------------------------------------------------
// Move loop and polling: a node below the skip depth is cut short and answers no mate (also one ply below a
// put-off Black reply); a node at the skip depth puts the move off as the mode says and goes on; a stop
// ends the node with no mate and nothing stored; a node whose child and grandchild would share a slot
// searches nothing.

TEST_P(FFMLevels24, SkipBelowTheSkipDepthIsNoMate)
{
    const TStepInstance& step = GetParam();
    for (const int above : {1, 2}) {
        SCOPED_TRACE(above);
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("d1d5"), t.Move("g2g8")};
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        TSolveState& st = t.P.Problem.SolveState;
        const u32 cuts = st.SkipCuts.load();
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(t.Root().PliesLeft + above), 0));
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name;
        EXPECT_GT(st.SkipCuts.load(), cuts);
        EXPECT_EQ(st.GetState(), SS_SKIPMOVE) << "a node below the skip depth served the skip";
        EXPECT_FALSE(StoredAsMate(t, t.Root(), t.Root().PliesLeft));
        st.RestoreAfterSkip();
    }
}

TEST_P(FFMLevels24, SkipAtTheNodePutsTheMoveOffAsTheModeSays)
{
    const TStepInstance& step = GetParam();
    struct TCase {
        u8 Mode;
        std::vector<std::string> Order;
    };
    const TCase cases[] = {{0, {"g2g3", "g2g4", "d1d2"}}, {1, {"g2g3", "g2g4", "g2g3", "d1d2"}}, {2, {"g2g3", "g2g4", "d1d2", "g2g3"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE((int)c.Mode);
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6);
        stubs.Values.Candidates = {t.Move("g2g3"), t.Move("g2g4"), t.Move("d1d2")};
        std::vector<std::string> tried;
        TSolveState& st = t.P.Problem.SolveState;
        const u16 p = t.Root().PliesLeft;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            const std::string move = MoveName(g.Parent->LastMove);
            if (tried.empty() || tried.back() != move) tried.push_back(move);
            if (tried.size() == 1) st.RequestSkip(SS_ALL_THREADS, p, c.Mode);
            return false;
        };
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth));
        EXPECT_EQ(tried, c.Order) << step.Name;
        EXPECT_EQ(st.GetState(), SS_RUN);
    }
}

TEST_P(FFMLevels24, StopOrASharedSlotProvesNothing)
{
    const TStepInstance& step = GetParam();
    {
        SCOPED_TRACE("stop for every thread");
        TStubbedCallees stubs;
        TStepProblem t(kMateInOneFen, 6);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("a1a8")};
        t.P.Problem.SolveState.RequestStop();
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name;
        EXPECT_FALSE(StoredAsMate(t, t.Root(), t.Root().PliesLeft));
    }
    {
        SCOPED_TRACE("child and grandchild share a slot");
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 6);
        // A check: on a board shared with its child every reply would be refused, and the check read as mate.
        stubs.Values.Candidates = {t.Move("g2h2"), t.Move("d1d5")};
        int children = 0;
        stubs.Values.ChildMated = [&children](TChessboard&) { return ++children, true; };
        t.P.State().SecondBlockLimit = t.Root().PliesLeft;
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name;
        EXPECT_EQ(children, 0);
        t.P.State().SecondBlockLimit = SecondBlockUnused;
    }
}

// ---------------------------------------------------------------------------------------------------
// Replies and recursion: a capture fallback that mates one reply does not end the reply loop (the replies
// after it are searched); every reply of a list longer than 255 is searched; the child's depth is one below
// the node's, capped at 4 after a queen move against fewer than three black officers off the edge in the
// steps with the cap, and unbounded below the entry step.

TEST_P(FFMLevels24, CaptureFallbackDoesNotEndTheReplyLoop)
{
    const TStepInstance& step = GetParam();
    for (const bool everyReply : {false, true}) {
        SCOPED_TRACE(everyReply ? "the fallback mates every reply" : "the fallback mates the first reply");
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 4);
        stubs.Values.Candidates = {t.Move("d1d5")};
        stubs.Values.Fallback = [&stubs, everyReply](TChessboard&) { return (i8)(everyReply || stubs.Values.FallbackCalls == 1 ? 1 : 0); };
        EXPECT_EQ(step.Run(t.Root(), kRootDepth), everyReply) << step.Name;
        EXPECT_GE(stubs.Values.FallbackCalls, 2) << "the replies after a fallback mate were not searched";
    }
}

TEST_P(FFMLevels24, EveryReplyOfALongListIsSearched)
{
    const TStepInstance& step = GetParam();
    const std::string fen = "q2qk2q/1r4r1/b1q2q1b/5q2/n2q2qn/3q4/PP5P/KB6 w - - 0 1";
    TStubbedCallees stubs;
    TStepProblem t(fen, 4);
    const TMove quiet = t.Move("h2h3");
    const std::vector<TMove> replies = RepliesAfter(t, quiet);
    ASSERT_GT(replies.size(), 128u);
    // Only the last legal reply escapes.
    const TMove escape = LastLegalReplyAfter(t, quiet, replies);
    stubs.Values.Candidates = {quiet};
    stubs.Values.ChildMated = [escape](TChessboard& g) { return !SameMove(g.LastMove, escape); };
    EXPECT_FALSE(step.Run(t.Root(), kRootDepth)) << step.Name;
}

std::vector<u16> ChildDepths;
bool RecordChildDepth(TChessboard&, u16 depth)
{
    ChildDepths.push_back(depth);
    return false;
}

TEST_P(FFMLevels24, ChildDepthIsOneBelowTheNodesOrTheQueenMoveCap)
{
    const TStepInstance& step = GetParam();
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* Move;
        u16 Depth;
        bool Capped;  // what the steps with the cap hand on
    };
    const TCase cases[] = {
        {"queen move, no black officer", "4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", "a1a4", kRootDepth, true},
        {"queen move, three black officers off the edge", "4k3/8/2nbr3/8/8/8/8/Q6K w - - 0 1", "a1a4", kRootDepth, false},
        {"king move, no black officer", "4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", "e6d6", kRootDepth, false},
        {"queen move at depth 7", "4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", "a1a4", 7, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStubbedCallees stubs;
        FFMStepCallees.SearchChild = &RecordChildDepth;
        TStepProblem t(c.Fen, 7);
        stubs.Values.Candidates = {t.Move(c.Move)};
        ChildDepths.clear();
        EXPECT_FALSE(step.Run(t.Root(), c.Depth));
        ASSERT_FALSE(ChildDepths.empty());
        const u16 expected = IsEntry(step.Key) ? (u16)0x7FFE : (step.Key.CapDepth && c.Capped) ? (u16)4 : (u16)(c.Depth - 1);
        for (const u16 depth : ChildDepths) EXPECT_EQ(depth, expected) << step.Name;
    }
}

// The links of these levels' steps: levels 3 and 4 have no relaxation; the level-2 relaxation keeps the
// check of its step (9 or 11); the entry step searches its children with the level-2 step of the 11-ply
// check and relaxes into the level-3 one.
constexpr TFFMStepKey kLevel2{2, 1, true, true, false, 9};
static_assert(FFMRelaxationStep(kLevel2) == TFFMStepKey{3, 1, true, true, false, 9});
static_assert(FFMRelaxationStep(TFFMStepKey{2, 0, false, true, false, 11}) == TFFMStepKey{3, 0, false, true, false, 11});
static_assert(FFMChildStep(FFMDeepLevelEntryStep(255)) == TFFMStepKey{2, 255, false, true, false, 11});
static_assert(FFMRelaxationStep(FFMDeepLevelEntryStep(1)) == TFFMStepKey{3, 1, false, true, false, 11});
static_assert(!FFMHasRelaxation(TFFMStepKey{3, 0, false, true, false, 9}) && !FFMHasRelaxation(TFFMStepKey{4, 0, false, true, false, 9}));
static_assert(FFMChildStep(TFFMStepKey{4, 255, true, true, false, 9}) == TFFMStepKey{4, 255, true, true, false, 9});
static_assert(!FFMHasHeuristicsFallback(TFFMStepKey{4, 1, false, true, false, 9}));

// ---------------------------------------------------------------------------------------------------
// The launcher at a node of a multithreading level: only 1 is a proved mate, 0 no mate and 253 (the workers'
// repetition code) no mate either; every other code (threads not started, any other value) leaves the moves
// to the node. The slot's values choose the node's own instance for the workers, except those of the entry
// step and the position test's steps, which name no step (their workers fail and the node searches its moves
// itself). The entry step splits whatever its
// depth argument, handing on no bound.

struct TLaunch {
    int Calls = 0;
    u8 Answer = 0;
    u16 Depth = 0;
    TFFMLaunchValues Values{};
};
TLaunch* Launch = nullptr;
u8 RecordingLauncher(TChessboard&, u8, TMove*, u16 depth, const TFFMLaunchValues& values)
{
    ++Launch->Calls;
    Launch->Depth = depth;
    Launch->Values = values;
    return Launch->Answer;
}

TEST_P(FFMLevels24, OnlyALauncherOneIsAMate)
{
    const TStepInstance& step = GetParam();
    struct TCase {
        u8 Answer;
        bool ChildrenMated;
        bool Expected;
        bool SearchesItself;
    };
    const TCase cases[] = {{1, false, true, false},   {0, true, false, false},  {FFMThreadsNotStarted, true, true, true},
                           {FFMThreadsNotStarted, false, false, true}, {253, false, false, false}, {2, false, false, true},
                           {255, false, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE((int)c.Answer);
        TStubbedCallees stubs;
        TLaunch launch;
        launch.Answer = c.Answer;
        Launch = &launch;
        const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&RecordingLauncher);
        TStepProblem t(kQueenCaptureFen, 8, step.Key.Level, step.Key.Group);
        TChessboard& g = NodeOfMultithreadingLevel(t);
        stubs.Values.Candidates = {WhiteMoveOn(g, "d1d5"), WhiteMoveOn(g, "g3g4")};
        int children = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++children, c.ChildrenMated; };
        const bool mate = step.Run(g, kRootDepth - 1);
        SearchExtensions.FindForcedMateLauncher.store(installed);
        Launch = nullptr;
        EXPECT_EQ(mate, c.Expected) << step.Name;
        ASSERT_EQ(launch.Calls, 1) << step.Name << ": the node was not split";
        EXPECT_EQ(children > 0, c.SearchesItself) << step.Name;
        if (!IsFFMDispatchQuickDepth(step.Key.QuickDepth)) EXPECT_THROW((void)SelectFFMWorkerStep(launch.Values), std::runtime_error);
        else EXPECT_EQ(SelectFFMWorkerStep(launch.Values), step.Run) << "the workers run another instance";
        EXPECT_EQ(launch.Values.ThreatLevel, step.Key.Level);
        EXPECT_EQ(launch.Values.VerifyHeuristics, step.Key.Group);
        EXPECT_EQ(launch.Values.LogMoves, step.Key.LogMoves ? 1 : 0);
        EXPECT_EQ(launch.Values.CapDepthAfterQueenMove, step.Key.CapDepth ? 1 : 0);
        EXPECT_EQ(launch.Values.LookForQuickerMateDepth, step.Key.QuickDepth);
        EXPECT_EQ(launch.Depth, IsEntry(step.Key) ? 0x7FFF : kRootDepth - 1);
    }
}

TEST_P(FFMLevels24, OnlyTheEntryStepSplitsUnderADepthBound)
{
    const TStepInstance& step = GetParam();
    TStubbedCallees stubs;
    TLaunch launch;
    Launch = &launch;
    const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&RecordingLauncher);
    TStepProblem t(kQueenCaptureFen, 8, step.Key.Level, step.Key.Group);
    TChessboard& g = NodeOfMultithreadingLevel(t);
    stubs.Values.Candidates = {WhiteMoveOn(g, "d1d5"), WhiteMoveOn(g, "g3g4")};
    EXPECT_FALSE(step.Run(g, 7));
    SearchExtensions.FindForcedMateLauncher.store(installed);
    Launch = nullptr;
    EXPECT_EQ(launch.Calls, IsEntry(step.Key) ? 1 : 0) << step.Name;
}

// ---------------------------------------------------------------------------------------------------
// The temporary register, the same rules in every step: a stored verdict answers the node before any
// search; a problem of nine plies or fewer neither looks up nor stores; a mate of the move loop is stored
// with the node's plies, also when a child's mate took the additional moves of a deepening; a worker its
// scheduler stopped stores nothing.

TEST_P(FFMLevels24, RegisterProbeAndRecord)
{
    const TStepInstance& step = GetParam();
    enum TStored { None, Mate, NoMate, Doubtful };
    struct TCase {
        const char* Name;
        int Moves;
        TStored Stored;  // what the register holds for the node before the search
        u8 Pass;
        bool FindForcedMateBit;
        bool Candidates;
        bool Expected;
        bool Searched;
        bool StoredAfter;
    };
    const TCase cases[] = {
        {"a stored mate", 6, Mate, 1, true, false, true, false, true},
        {"a stored no-mate", 6, NoMate, 1, true, true, false, false, false},
        {"doubtful in the first pass", 6, Doubtful, 1, true, true, false, false, false},
        {"doubtful in the second pass", 6, Doubtful, 2, true, true, true, true, true},
        {"doubtful without the FindForcedMate bit", 6, Doubtful, 1, false, true, true, true, true},
        {"nine plies: the stored mate is not looked up", 5, Mate, 1, true, false, false, true, true},
        {"nine plies: the mate found is not stored", 5, None, 1, true, true, true, true, false},
        {"a mate found is stored", 6, None, 1, true, true, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStubbedCallees stubs;
        FFMStepCallees.GenerateCandidates = &CountedCandidates;
        TStepProblem t(kMateInOneFen, c.Moves, step.Key.Level, step.Key.Group);
        EnableRegister(t.P);
        TChessboard& root = t.Root();
        root.Pass = c.Pass;
        root.Heur = c.FindForcedMateBit ? (u32)SH_FINDFORCEDMATE : 0u;
        root.HeurParams = ComputeHeurParams(root);
        const u16 p = root.PliesLeft;
        TAggregatedTemporaryChessboardRegister& reg = *t.P.Problem.TemporaryRegister;
        if (c.Stored == Mate || c.Stored == NoMate) reg.InsertEntry(p, root, c.Stored == Mate);
        if (c.Stored == Doubtful) reg.Add(p, root, root.Heur, root.HeurParams);
        if (c.Candidates) stubs.Values.Candidates = {t.Move("a1a8")};
        GeneratorCalls = 0;
        EXPECT_EQ(step.Run(root, kRootDepth), c.Expected) << step.Name;
        EXPECT_EQ(GeneratorCalls > 0, c.Searched) << step.Name;
        EXPECT_EQ(StoredAsMate(t, root, p), c.StoredAfter) << step.Name;
    }
}

// A quicker mate that took additional moves is stored with the node's plies plus twice the additional moves
// still in force (here 2), never shorter; inside an enclosing deepening it is no answer at all (it may be
// longer than the node's plies).
TEST_P(FFMLevels24, AllowanceQuickerMateIsStoredWithTheAdditionalMoves)
{
    const TStepInstance& step = GetParam();
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "inside a deepening" : "outside any deepening");
        TStubbedCallees stubs;
        TStepProblem t(kQuietFen, 7, step.Key.Level, step.Key.Group);
        EnableRegister(t.P);
        TSearchStateData& s = t.P.State();
        s.DeepeningNesting = nested ? 1 : 0;
        s.AdditionalMovesAllowance = 2;
        stubs.Values.Quicker = [](TChessboard& b, int) {
            b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
            return true;
        };
        const u16 p = t.Root().PliesLeft;
        EXPECT_EQ(step.Run(t.Root(), kRootDepth), HasQuickerMateCheck(step.Key) && !nested) << step.Name;
        EXPECT_EQ(s.AdditionalMovesUsed, 0);
        EXPECT_EQ(StoredAsMate(t, t.Root(), (u16)(p + 4)), HasQuickerMateCheck(step.Key) && !nested) << step.Name;
        EXPECT_FALSE(StoredAsMate(t, t.Root(), (u16)(p + 2))) << step.Name << ": stored shorter than proved";
        s.DeepeningNesting = 0;
        s.AdditionalMovesAllowance = 0;
    }
}

// A mate of the move loop is stored with the node's plies, plus twice the additional moves (here 2) when a
// child's mate took them; a worker its scheduler stopped stores nothing, nor does a thread that stopped
// itself (its own stop is the stop aimed at its own context).
TEST_P(FFMLevels24, LoopMateIsStoredWithTheAdditionalMoves)
{
    const TStepInstance& step = GetParam();
    enum class TStop { None, Scheduler, Own };
    struct TRow {
        const char* Name;
        bool ChildUsesAllowance;
        TStop Stop;
        int Added;  // plies beyond the node's with which the mate is stored; -1 nothing stored
    } rows[] = {{"a running thread", false, TStop::None, 0},
                {"a child's mate within the additional moves", true, TStop::None, 4},
                {"a worker its scheduler stopped", true, TStop::Scheduler, -1},
                {"a thread that stopped itself", false, TStop::Own, -1}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(kOneReplyFen, 6);
        EnableRegister(t.P);
        TSearchStateData& s = t.P.State();
        if (row.Stop == TStop::Scheduler) RaiseCancelCount(s);
        // As a deepening arms them: the allowance is its cut of the plies.
        s.AdditionalMovesAllowance = 2;
        s.DepthReduction = 2;
        stubs.Values.Candidates = {t.Move("h1h2")};
        // Every reply is mated by the child; with the row's flag its mate took the additional moves of a deepening.
        const TRow* r = &row;
        stubs.Values.ChildMated = [r](TChessboard& g) {
            if (r->ChildUsesAllowance) g.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
            if (r->Stop == TStop::Own) EXPECT_TRUE(StopOwnThread(g));
            return true;
        };
        const u16 p = t.Root().PliesLeft;
        EXPECT_TRUE(step.Run(t.Root(), kRootDepth)) << step.Name;
        EXPECT_EQ(s.AdditionalMovesUsed, 0) << "the allowance mark leaked out of the node";
        if (row.Added < 0) {
            EXPECT_FALSE(StoredAsMate(t, t.Root(), (u16)(p + 4))) << step.Name;
        } else {
            EXPECT_TRUE(StoredAsMate(t, t.Root(), (u16)(p + row.Added))) << step.Name;
            EXPECT_FALSE(StoredAsMate(t, t.Root(), (u16)(p + row.Added - 2))) << step.Name << ": stored shorter than proved";
        }
        LiftOwnThreadStop(t.Root());
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FFMLevels24, ::testing::ValuesIn(kInstances), [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The moves log, on the logging instances called directly at a node two plies below the root: a node
// without a candidate writes one doubtful line naming FindForcedMate; a mating move's line is followed by
// its mate line; a node that its depth bound answers writes the end of the FindForcedMate depth.

class FFMLevels24Log : public ::testing::TestWithParam<TStepInstance> {};

struct TLogCase {
    const char* Fen;
    const char* White;
    const char* Black;
    const char* Candidate;
    u16 Depth;
    bool Mate;
};

std::vector<std::string> LogOfOneNode(const TStepInstance& step, const TLogCase& c)
{
    TTestFolder folder;
    {
        const TWorkingFolder in(folder.Path());
        TStubbedCallees stubs;
        TStepProblem t(c.Fen, 5, step.Key.Level, step.Key.Group);
        t.P.Problem.Id = 24;
        OpenMovesLog(t.Root().PlyStack->SearchState);
        TChessboard& node = NodeAfter(t, c.White, c.Black);
        if (c.Candidate) stubs.Values.Candidates = {WhiteMoveOn(node, c.Candidate)};
        t.P.State().DoubtfulReason = 0;
        EXPECT_EQ(step.Run(node, c.Depth), c.Mate) << step.Name;
    }
    return ReadLogLines(folder / "MovesLogger_problem24_thread0.log");
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST_P(FFMLevels24Log, NodeLinesAtTheExitsThatWriteOne)
{
    const TStepInstance& step = GetParam();
    {
        SCOPED_TRACE("no candidate");
        const std::vector<std::string> lines = LogOfOneNode(step, {kMateInOneFen, "g1f1", "h7h6", nullptr, kRootDepth - 1, false});
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("doubtful (SH_FINDFORCEDMATE)"), std::string::npos) << lines.back();
    }
    {
        SCOPED_TRACE("a mating move");
        const std::vector<std::string> lines = LogOfOneNode(step, {kMateInOneFen, "g1f1", "g8h8", "a1a8", kRootDepth - 1, true});
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[lines.size() - 2].find("Ra1-a8"), std::string::npos) << lines[lines.size() - 2];
        EXPECT_NE(lines.back().find("mate"), std::string::npos) << lines.back();
    }
    {
        SCOPED_TRACE("a depth bound of three plies without a mate");
        const std::vector<std::string> lines = LogOfOneNode(step, {kQuietFen, "a1a2", "h8g8", nullptr, 2, false});
        EXPECT_TRUE(HasLine(lines, "end of FindForcedMate depth"));
    }
}

const TStepInstance kLoggingInstances[] = {
    Instance<2, 1, true, false, 9>("level2_yes"), Instance<2, 0, true, false, 9>("level2_no"),
    Instance<2, 255, true, false, 9>("level2_partially"), Instance<3, 1, true, false, 9>("level3_yes"),
    Instance<3, 0, true, false, 9>("level3_no"), Instance<3, 255, true, false, 9>("level3_partially"),
    Instance<4, 1, true, false, 9>("level4_yes"), Instance<4, 0, true, false, 9>("level4_no"),
    Instance<4, 255, true, false, 9>("level4_partially"),
};
INSTANTIATE_TEST_SUITE_P(LoggingSteps, FFMLevels24Log, ::testing::ValuesIn(kLoggingInstances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The entry step on real worker threads: its slots name no step, so every worker fails without a search and
// the launcher answers 128, never "no mate" (a mate in one among the moves would be lost); the entry step on
// that node then searches the moves itself and proves the mate.

TEST(FFMLevels24Workers, EntryStepWorkersLeaveTheMovesToTheNode)
{
    using TLaunchStep = u8 (*)(TChessboard&, u8, TMove*, u16);
    using TEntryStep = bool (*)(TChessboard&, u16);
    struct TEntry {
        int Group;
        TLaunchStep Launch;
        TEntryStep Step;
    };
    const TEntry entries[] = {{1, &FindMateMultithreadingLevelFFM<2, 1, false, true, false, -11>, &FindForcedMateThreadLevel<2, 1, false, true, false, -11>},
                              {0, &FindMateMultithreadingLevelFFM<2, 0, false, true, false, -11>, &FindForcedMateThreadLevel<2, 0, false, true, false, -11>},
                              {255, &FindMateMultithreadingLevelFFM<2, 255, false, true, false, -11>,
                               &FindForcedMateThreadLevel<2, 255, false, true, false, -11>}};
    for (const auto& [group, launch, entryStep] : entries) {
        SCOPED_TRACE(group);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 3, error)) << error;
        p.Problem.SafeMode = 0;
        p.Problem.MultithreadingLevels = 3;
        SetUpTemporaryRegisterForSolve(p.Problem);
        std::vector<TMove> moves = p.LegalFirstMoves();
        TSearchStateData& s = p.State();
        s.ThreadCap = 4;
        s.ContextNumber = 0;
        s.RootBoard = &p.Root();
        s.FFMThreatLevel = 7;
        s.VerifyHeuristics = (u8)group;
        TChessboard& node = p.Root().PlyStack->Snapshots[p.Root().PliesLeft + 1];
        node = p.Root();
        node.Parent = nullptr;
        node.Heur = SH_FINDFORCEDMATE;
        node.HeurParams = ComputeHeurParams(node);
        EXPECT_EQ(launch(node, (u8)moves.size(), moves.data(), 0x7FFF), FFMThreadsNotStarted);
        EXPECT_TRUE(entryStep(node, 0x7FFF)) << "the mate in one was lost";
    }
}

// ---------------------------------------------------------------------------------------------------
// Proof audit: every true answer and every stored mate of real searches of these levels' steps, in every
// group, on seeded positions, is re-proved by the exact search.

const TStepInstance kAuditedInstances[] = {
    Instance<2, 1, false, false, 9>("level2_yes"),         Instance<2, 0, false, false, 9>("level2_no"),
    Instance<2, 255, false, false, 9>("level2_partially"), Instance<3, 1, false, false, 9>("level3_yes"),
    Instance<3, 0, false, false, 9>("level3_no"),          Instance<3, 255, false, false, 9>("level3_partially"),
    Instance<4, 1, false, false, 9>("level4_yes"),         Instance<4, 0, false, false, 9>("level4_no"),
    Instance<4, 255, false, false, 9>("level4_partially"), Instance<2, 1, false, false, 11>("level2_yes_check11"),
    Instance<2, 0, false, false, 11>("level2_no_check11"), Instance<2, 255, false, false, 11>("level2_partially_check11"),
    Instance<3, 1, false, false, 11>("level3_yes_check11"), Instance<3, 0, false, false, 11>("level3_no_check11"),
    Instance<3, 255, false, false, 11>("level3_partially_check11"), Instance<2, 1, false, false, -11>("entry_yes"),
    Instance<2, 0, false, false, -11>("entry_no"),         Instance<2, 255, false, false, -11>("entry_partially"),
    Instance<3, 0, false, false, 3>("position_test_threat"), Instance<3, 0, false, true, 0>("position_test_checks_relaxed"),
};

TEST(FFMLevels24ProofAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    // Positions of the seeded kind whose quicker-mate checks are short, a promotion mate and a mate in one.
    const std::vector<std::string> fens = {
        "8/8/1N6/K7/8/2k5/4R1R1/8 w - - 0 1",    "7k/3RK3/8/8/8/8/2R2N1p/8 w - - 0 1",    "8/3K3k/8/8/RR6/N7/8/8 w - - 0 1",
        "K5k1/8/2R5/7Q/4B3/8/8/1n6 w - - 0 1",   "4K2k/8/8/4pQ2/6B1/3p3n/3P4/8 w - - 0 1", "K7/4p3/6R1/8/8/2Qp1k2/8/4B3 w - - 0 1",
        "8/5P1k/5K2/8/8/8/8/8 w - - 0 1",         kMateInOneFen,
    };
    TAuditScope audit;
    int trues = 0;
    std::vector<int> truesOf(std::size(kAuditedInstances), 0);
    for (const std::string& fen : fens)
        for (size_t i = 0; i < std::size(kAuditedInstances); ++i) {
            const TStepInstance& step = kAuditedInstances[i];
            TStepProblem t(fen, kProblemMoves, step.Key.Level, step.Key.Group);
            EnableRegister(t.P);
            const bool mate = step.Run(t.Root(), kRootDepth);
            trues += mate ? 1 : 0;
            truesOf[i] += mate ? 1 : 0;
        }
    for (size_t i = 0; i < std::size(kAuditedInstances); ++i) EXPECT_GT(truesOf[i], 0) << kAuditedInstances[i].Name << " proved nothing";
    // The instances prove the same mates many times over: each position is re-proved once, with the fewest
    // plies any instance claimed for it (a mate within those is one within every longer claim).
    std::vector<TAuditEntry>& entries = audit.Entries;
    std::sort(entries.begin(), entries.end(), [](const TAuditEntry& a, const TAuditEntry& b) {
        const int c = std::memcmp(a.Fields, b.Fields, sizeof a.Fields);
        return c != 0 ? c < 0 : a.Plies < b.Plies;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const TAuditEntry& a, const TAuditEntry& b) { return std::memcmp(a.Fields, b.Fields, sizeof a.Fields) == 0; }),
                  entries.end());
    ExpectAuditedMatesProved(audit, trues);
}

} // namespace
