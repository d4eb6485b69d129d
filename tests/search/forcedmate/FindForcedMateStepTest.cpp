// The FindForcedMate step: hazards shown with stubbed callees (each row a way the step once called a
// position mated that was not, or stored what it had not proved), the same answers at threat levels 3 to 6
// for the same callee answers, and the proof audit: every true answer and every register mate of real
// passes on seeded positions re-checked by the exact search.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/search/forcedmate/FindForcedMateStepSupport.h"

namespace {

using namespace FFMStepTesting;

// ---------------------------------------------------------------------------------------------------
// Hazard table: one row per fault; each row answers what the step must answer.

struct THazardRow {
    const char* Name;
    std::function<void(TStubs&, TStepProblem&)> Arrange;
    std::string Fen;
    int Moves;
    bool ExpectedAnswer;
    std::function<void(TStubs&, TStepProblem&)> Check;
};

class FFMStepHazards : public ::testing::TestWithParam<THazardRow> {};

TEST_P(FFMStepHazards, StepAnswersWhatWasProved)
{
    const THazardRow& row = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "logging step" : "plain step");
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, row.Moves);
        row.Arrange(stubs.Values, t);
        EXPECT_EQ(logged ? RunLevel3Logged(t.Root()) : RunLevel3(t.Root()), row.ExpectedAnswer) << row.Name;
        if (row.Check) row.Check(stubs.Values, t);
    }
}

std::vector<THazardRow> HazardRows()
{
    std::vector<THazardRow> rows;
    // The capture fallback mates the first reply only: the later replies must still be searched.
    rows.push_back({"capture fallback ends the reply loop",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.Fallback = [&s](TChessboard&) { return (i8)(s.FallbackCalls == 1 ? 1 : 0); };
                    },
                    kQueenCaptureFen, 4, false,
                    [](TStubs& s, TStepProblem&) { EXPECT_GE(s.FallbackCalls, 2) << "the second reply was never searched"; }});
    // The same with every reply mated by the fallback: then the move mates.
    rows.push_back({"capture fallback mates every reply",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.Fallback = [](TChessboard&) { return (i8)1; };
                    },
                    kQueenCaptureFen, 4, true, nullptr});
    // A tablebase answer of a win without a distance: the list is cut to the winning moves, no mate is
    // proved by it (the children all escape here).
    rows.push_back({"tablebase win without distance",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("g2g3"), t.Move("d1d2")};
                        s.TablebaseAnswer = 1;
                    },
                    kQueenCaptureFen, 7, false, nullptr});
    // A mate that the quicker-mate search accepts only with the additional moves of an enclosing
    // deepening is no mate within the node's plies; the allowance mark leaves the step as it came.
    rows.push_back({"allowance mate inside a deepening",
                    [](TStubs& s, TStepProblem& t) {
                        t.P.State().DeepeningNesting = 1;
                        s.Quicker = [](TChessboard& b, int) {
                            b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
                            return true;
                        };
                    },
                    kQueenCaptureFen, 7, false,
                    [](TStubs&, TStepProblem& t) {
                        EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0) << "a stale allowance mark leaked out";
                        t.P.State().DeepeningNesting = 0;
                    }});
    // A skip of Black's reply one ply above the node: the node is cut short and answers no mate, not the
    // mate that would call the skipped reply refuted.
    rows.push_back({"skip one ply below the skip depth",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.ChildMated = [](TChessboard&) { return true; };
                        TSolveState& st = t.P.Problem.SolveState;
                        st.SkipDepth = (u16)(t.Root().PliesLeft + 1);
                        st.SkipMode = 0;
                        st.SavedState = SS_RUN;
                        st.SavedTarget = SS_ALL_THREADS;
                        st.State = SS_SKIPMOVE;
                        st.Target = SS_ALL_THREADS;
                    },
                    kQueenCaptureFen, 4, false,
                    [](TStubs&, TStepProblem& t) {
                        EXPECT_GE(t.P.Problem.SolveState.SkipCuts.load(), 1u);
                        t.P.Problem.SolveState.State = SS_RUN;
                    }});
    // The reply list of a White move is published for its ply while the replies are searched, and taken back
    // when the node returns: no reader follows it into the returned frame.
    rows.push_back({"reply list outlives its node",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        const u16 ply = (u16)(t.Root().PliesLeft - 1);
                        s.ChildMated = [ply](TChessboard& g) {
                            const TSearchStateData& d = g.PlyStack->SearchState.Data;
                            EXPECT_NE(d.MoveList[ply], nullptr);
                            return true;
                        };
                    },
                    kQueenCaptureFen, 4, true,
                    [](TStubs&, TStepProblem& t) {
                        const TSearchStateData& d = t.P.State();
                        for (const u16 ply : {t.Root().PliesLeft, (u16)(t.Root().PliesLeft - 1)}) {
                            EXPECT_EQ(d.MoveList[ply], nullptr) << ply;
                            EXPECT_EQ(d.MoveCount[ply], 0) << ply;
                        }
                    }});
    // With the second block of slots serving the node's plies, its child and grandchild would share one
    // slot, each reply made on the board of the one before: the node searches nothing and proves nothing.
    rows.push_back({"child and grandchild share a slot",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.ChildMated = [](TChessboard&) {
                            ADD_FAILURE() << "a child searched in a shared slot";
                            return true;
                        };
                        t.P.State().SecondBlockLimit = t.Root().PliesLeft;
                    },
                    kQueenCaptureFen, 4, false,
                    [](TStubs&, TStepProblem& t) {
                        EXPECT_EQ(t.P.State().SecondBlockLimit, t.Root().PliesLeft);
                        t.P.State().SecondBlockLimit = SecondBlockUnused;
                    }});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Faults, FFMStepHazards, ::testing::ValuesIn(HazardRows()),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return name;
                         });

// A position with as many Black replies as the set-up allows (nine queens and every other black officer):
// every one of them is searched, the last generated one too. (The reply list holds every pseudo-legal move
// of sixteen black men, and its count is not 8-bit; the filter, which counts in 8 bits, is not asked about
// a longer list.)
TEST(FFMStepReplies, EveryReplyOfALongListIsSearched)
{
    // Nine black queens, two rooks, two bishops and two knights spread over the board; the white king is
    // walled in, and White plays a pawn.
    const std::string fen = "q2qk2q/1r4r1/b1q2q1b/5q2/n2q2qn/3q4/PP5P/KB6 w - - 0 1";
    TStubbedCallees stubs;
    TStepProblem t(fen, 4);
    const TMove quiet = t.Move("h2h3");
    const std::vector<TMove> replies = RepliesAfter(t, quiet);
    ASSERT_GT(replies.size(), 128u) << "the position must give Black more replies than a signed byte counts";
    // Only the last reply escapes; every earlier one is mated.
    const TMove escape = LastLegalReplyAfter(t, quiet, replies);
    stubs.Values.Candidates = {quiet};
    stubs.Values.ChildMated = [escape](TChessboard& g) { return !SameMove(g.LastMove, escape); };
    EXPECT_FALSE(RunLevel3(t.Root()));
}

// A worker stopped 256 times by its scheduler is still known to have been stopped: its mates are not stored.
TEST(FFMStepRecording, SchedulerStopCountDoesNotWrap)
{
    TSearchStateData s{};
    for (int i = 0; i < 256; ++i) RaiseCancelCount(s);
    EXPECT_EQ(LoadCancelCount(s), 255);

    // A mate in one at a node of a problem long enough for the register: stored when nothing stopped the
    // thread, not stored once its scheduler has stopped it (whatever the number of stops).
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    for (const int stops : {0, 256}) {
        TStubbedCallees stubs;
        TStepProblem t(fen, 6);
        EnableRegister(t.P);
        for (int i = 0; i < stops; ++i) RaiseCancelCount(t.P.State());
        stubs.Values.Candidates = {t.Move("a1a8")};
        EXPECT_TRUE(RunLevel3(t.Root()));
        const i8 known = t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0);
        EXPECT_EQ(known == TR_MATE, stops == 0) << stops << " stops";
    }
}

// A quicker mate found with the check's own additional moves is stored with the node's plies, never with
// the check's shorter cap.
TEST(FFMStepRecording, AllowanceMateIsStoredWithTheNodesPlies)
{
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    TStubbedCallees stubs;
    TStepProblem t(fen, 7);
    EnableRegister(t.P);
    stubs.Values.Quicker = [](TChessboard& b, int) {
        b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
        return true;
    };
    EXPECT_TRUE(RunLevel3(t.Root()));
    const u16 p = t.Root().PliesLeft;
    EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(p, t.Root(), 0, 0), TR_MATE);
    EXPECT_NE(t.P.Problem.TemporaryRegister->Find(9, t.Root(), 0, 0), TR_MATE) << "stored as a mate within 9 plies";
    EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0);
}

// A candidate whose check Black cannot parry is a mate in one: the node stores it with its bound, the smaller
// of its plies and twice its depth less one. A depth of 0 sets no bound of its own (the board's plies bound
// the node), so the mate is answered and stored with the node's plies.
TEST(FFMStepRecording, MateInOneIsStoredWithTheNodesBound)
{
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    struct TRow {
        u16 Depth;
        u16 Stored;
    } rows[] = {{4, 7}, {5, 9}, {0, 13}, {kRootDepth, 13}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Depth);
        TStubbedCallees stubs;
        TStepProblem t(fen, 7);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("a1a8")};
        ASSERT_EQ(t.Root().PliesLeft, 13);
        EXPECT_TRUE((FindForcedMateThreadLevel<3, 0, false, true, false, 9>(t.Root(), row.Depth)));
        EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(row.Stored, t.Root(), 0, 0), TR_MATE);
        if (row.Stored > 3)
            EXPECT_NE(t.P.Problem.TemporaryRegister->Find((u16)(row.Stored - 2), t.Root(), 0, 0), TR_MATE)
                << "stored as a shorter mate than the bound";
    }
}

// ---------------------------------------------------------------------------------------------------
// The skip of a White move at the node that is searching it: the put-off move is dropped (mode 0), tried
// again after the next move (mode 1) or after all the others (other modes); the state goes back to what it
// was before the skip. A stop for the thread ends the node with no mate and nothing stored.

struct TSkipRow {
    u8 Mode;
    std::vector<std::string> Order;
};

class FFMStepSkip : public ::testing::TestWithParam<TSkipRow> {};

TEST_P(FFMStepSkip, PutOffMoveIsTriedWhereTheModeSays)
{
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 4);
    stubs.Values.Candidates = {t.Move("g2g3"), t.Move("g2g4"), t.Move("d1d2")};
    std::vector<std::string> tried;
    const u8 mode = GetParam().Mode;
    TSolveState& st = t.P.Problem.SolveState;
    const u16 p = t.Root().PliesLeft;
    stubs.Values.ChildMated = [&](TChessboard& g) {
        tried.push_back(MoveName(g.Parent->LastMove));
        if (tried.size() == 1) EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, mode));
        return false;
    };
    EXPECT_FALSE(RunLevel3(t.Root()));
    EXPECT_EQ(tried, GetParam().Order);
    EXPECT_EQ(st.GetState(), SS_RUN);
}

INSTANTIATE_TEST_SUITE_P(Modes, FFMStepSkip,
                         ::testing::Values(TSkipRow{0, {"g2g3", "g2g4", "d1d2"}}, TSkipRow{1, {"g2g3", "g2g4", "g2g3", "d1d2"}},
                                           TSkipRow{2, {"g2g3", "g2g4", "d1d2", "g2g3"}}));

TEST(FFMStepSkip, StopForTheThreadEndsTheNodeWithoutStoring)
{
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    TStubbedCallees stubs;
    TStepProblem t(fen, 6);
    EnableRegister(t.P);
    stubs.Values.Candidates = {t.Move("a1a8")};
    t.P.Problem.SolveState.RequestStop();
    EXPECT_FALSE(RunLevel3(t.Root()));
    EXPECT_NE(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0), TR_MATE);
}

// A skip proves nothing where it cut a search short, and nothing less elsewhere. The node tries Rg8+ and
// Rh2+ (every reply the stub searches counts as mated unless the row says otherwise); during Rg8+'s first
// reply a skip comes:
// - of that reply (one ply above the node below it): the real step below counts it as done, Rg8+'s other
//   replies are searched, Rg8+ is not proved, and the node proves its mate by Rh2+, searched in full;
// - the same with Rg8+ as the only move: no mate, nothing stored;
// - of Rg8+ itself, put off to the end: Rh2+ fails, and Rg8+ searched again in full proves the mate;
// - aimed at another thread, which cut a search of its own: the node's proof stands.
struct TSkipCutRow {
    const char* Name;
    std::vector<std::string> Candidates;
    int SkipAbove;      // the skip depth above the node's plies (0: at the node, -1: the reply below it)
    bool OtherThread;   // the skip is aimed at another thread
    bool Mate;
    std::vector<std::string> Tried;  // the White moves whose replies were searched, in order
};

class FFMStepSkipCut : public ::testing::TestWithParam<TSkipCutRow> {};

TEST_P(FFMStepSkipCut, OnlyTheLineTheSkipCutIsUnproved)
{
    const TSkipCutRow& row = GetParam();
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 6);  // deep enough for the register
    EnableRegister(t.P);
    for (const std::string& m : row.Candidates) stubs.Values.Candidates.push_back(t.Move(m));
    TSolveState& st = t.P.Problem.SolveState;
    const u16 p = t.Root().PliesLeft;
    const u16 otherThread = (u16)(ContextNumberOf(t.P.State()) + 7);
    std::vector<std::string> tried;
    int repliesOfTheCutMove = 0, visits = 0;
    stubs.Values.ChildMated = [&](TChessboard& g) {
        const std::string move = MoveName(g.Parent->LastMove);
        if (tried.empty() || tried.back() != move) tried.push_back(move);
        if (move == "g2g8" && tried.size() == 1) ++repliesOfTheCutMove;
        if (visits++ != 0) return row.SkipAbove != 0 || move == "g2g8";
        const u16 depth = (u16)(p + row.SkipAbove);
        if (row.OtherThread) {
            EXPECT_TRUE(st.RequestSkip(otherThread, depth, 2));
            st.SkipCuts.fetch_add(1, std::memory_order_acq_rel);  // the other thread's node left
            return true;
        }
        EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, depth, 2));
        // The real step below the node meets the skip at its first poll (the stubbed candidates give it a
        // list to poll for).
        return FindForcedMateThreadLevel<3, 0, false, true, false, 9>(g, kRootDepth - 1);
    };
    // Without the skip every row's first move would be proved, and Rh2+ is refuted only in the row that puts
    // Rg8+ off.
    EXPECT_EQ(RunLevel3(t.Root()), row.Mate) << row.Name;
    EXPECT_EQ(tried, row.Tried) << row.Name;
    EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(p, t.Root(), 0, 0) == TR_MATE, row.Mate) << row.Name;
    if (row.SkipAbove < 0) EXPECT_GE(repliesOfTheCutMove, 2) << "the replies after the one counted as done were not searched";
    if (row.OtherThread) {
        EXPECT_EQ(st.GetState(), SS_SKIPMOVE) << "the other thread's skip was served here";
        st.RestoreAfterSkip();
    }
    EXPECT_EQ(st.GetState(), SS_RUN);
}

INSTANTIATE_TEST_SUITE_P(Rows, FFMStepSkipCut,
                         ::testing::Values(TSkipCutRow{"reply_cut_other_move_proved", {"g2g8", "g2h2"}, -1, false, true, {"g2g8", "g2h2"}},
                                           TSkipCutRow{"reply_cut_in_the_only_move", {"g2g8"}, -1, false, false, {"g2g8"}},
                                           TSkipCutRow{"move_put_off_and_searched_again", {"g2g8", "g2h2"}, 0, false, true, {"g2g8", "g2h2", "g2g8"}},
                                           TSkipCutRow{"skip_on_another_thread", {"g2g8"}, -1, true, true, {"g2g8"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The steps of levels 7 to 9 first search a position in which White's last move took a black queen at
// level 2 (when the pass allows it): the level-2 step generates its candidates before the step's own do.
int CandidateCalls = 0;
u8 CountingCandidates(TChessboard&, TMove*)
{
    ++CandidateCalls;
    return 0;
}

TEST(FFMStepHeuristicsFallback, RunsTheLevelTwoStepAfterAQueenCapture)
{
    for (const bool enabled : {false, true}) {
        TStubbedCallees stubs;
        FFMStepCallees.GenerateCandidates = &CountingCandidates;
        TStepProblem t(kQueenCaptureFen, 5, 7);
        t.P.State().EnableHeurFallback = enabled ? 1 : 0;
        TMove capture = t.Move("d1d5");
        TMove reply{};
        for (const TMove& m : RepliesAfter(t, capture))
            if (MoveName(m) == "a7a6") reply = m;
        TChessboard& c = CopyIntoChildSlot(t.Root());
        ASSERT_TRUE(c.MakeWhiteMove(&capture));
        TChessboard& g = CopyIntoChildSlot(c);
        ASSERT_GT(g.MakeBlackMove(&reply, false), 0);
        CandidateCalls = 0;
        EXPECT_FALSE((FindForcedMateThreadLevel<7, 0, false, true, false, 11>(g, kRootDepth - 1)));
        EXPECT_EQ(CandidateCalls, enabled ? 2 : 1) << (enabled ? "fallback enabled" : "fallback disabled");
    }
}

// ---------------------------------------------------------------------------------------------------
// One parameter apart: the steps of levels 3 to 6 differ only in their generators and launchers, so with
// the same candidates and the same callee answers they answer alike.

template <int Level>
bool RunAtLevel(TChessboard& board)
{
    return FindForcedMateThreadLevel<Level, 0, false, true, false, 9>(board, kRootDepth);
}

TEST(FFMStepInstances, LevelsThreeToSixAnswerAlikeForTheSameCallees)
{
    int mated = 0;
    for (const std::string& fen : SeededPositions(37, 24)) {
        std::vector<bool> answers;
        for (int level = 3; level <= 6; ++level) {
            TStubbedCallees stubs;
            TStepProblem t(fen, 4, level);
            stubs.Values.Candidates = t.P.LegalFirstMoves();
            if (stubs.Values.Candidates.size() > 255) stubs.Values.Candidates.resize(255);
            // Whether a child is mated is a fixed rule of the child position, whatever the level.
            stubs.Values.ChildMated = [](TChessboard& g) { return (g.Fields[0] + g.Fields[63] + g.BlackKingFile) % 3 == 0; };
            bool a = false;
            switch (level) {
            case 3: a = RunAtLevel<3>(t.Root()); break;
            case 4: a = RunAtLevel<4>(t.Root()); break;
            case 5: a = RunAtLevel<5>(t.Root()); break;
            default: a = RunAtLevel<6>(t.Root()); break;
            }
            answers.push_back(a);
        }
        for (size_t i = 1; i < answers.size(); ++i) EXPECT_EQ(answers[i], answers[0]) << fen << " level " << 3 + i;
        mated += answers[0] ? 1 : 0;
    }
    EXPECT_GT(mated, 0) << "the rule never made a move mate: the comparison shows nothing";
}

// ---------------------------------------------------------------------------------------------------
// Proof audit: real passes (no stub) on seeded positions and corpus mates; every true the step returns
// and every mate it stores is checked by the exact search from that position.

template <int Level, int Group>
bool RunPassStep(TStepProblem& t)
{
    return FindForcedMateThreadLevel<Level, Group, false, true, false, Level <= 6 ? 9 : 11>(t.Root(), kRootDepth);
}

bool RunConfiguration(int config, TStepProblem& t)
{
    switch (config) {
    case 0: return RunPassStep<0, 0>(t);
    case 1: return RunPassStep<2, 1>(t);
    default: return RunPassStep<7, 255>(t);
    }
}
constexpr int kConfigs = 3;
constexpr int kConfigLevel[kConfigs] = {0, 2, 7};
constexpr int kConfigGroup[kConfigs] = {0, 1, 255};

TEST(FFMStepProofAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    std::vector<std::string> fens = SeededPositions(2037, 6);
    // A mate of the program's examples: a promotion mate in two.
    fens.push_back("8/5P1k/5K2/8/8/8/8/8 w - - 0 1");
    TAuditScope audit;
    int trues = 0;
    for (const std::string& fen : fens) {
        for (int config = 0; config < kConfigs; ++config) {
            TStepProblem t(fen, kProblemMoves, kConfigLevel[config], kConfigGroup[config]);
            EnableRegister(t.P);
            trues += RunConfiguration(config, t) ? 1 : 0;
        }
    }
    ExpectAuditedMatesProved(audit, trues);
}

// ---------------------------------------------------------------------------------------------------
// The launcher's answer at a node of a multithreading level: only 1 is a proved mate, 0 is no mate and 253
// (the workers' repetition code) no mate either; every other code (no thread started, a value the launcher
// gives for no proof) makes the node search its moves itself. The launcher is given the node's own instance.

struct TLauncherRow {
    u8 Answer;
    bool ChildrenMated;  // what the node finds when it searches its moves itself
    bool ExpectedAnswer;
    bool SearchesItself;
};

class FFMStepLauncherAnswer : public ::testing::TestWithParam<TLauncherRow> {};

// The plain step and its logging twin (whose log goes to a scratch folder).
template <bool Log>
void ExpectLauncherAnswerTaken(const TLauncherRow& row)
{
    SCOPED_TRACE(Log ? "logging step" : "plain step");
    TStubbedCallees stubs;
    TFakeLauncherScope launcher;
    launcher.Call.Answer = row.Answer;
    TStepProblem t(kQueenCaptureFen, 8);
    TChessboard& g = NodeOfMultithreadingLevel(t);
    stubs.Values.Candidates.clear();
    for (const char* m : {"d1d5", "g3g4"}) {
        TMove move{};
        TMove list[MaxMovesPerPosition];
        const int n = GenerateFullWhiteMoveList(g, list);
        for (int i = 0; i < n; ++i)
            if (MoveName(list[i]) == m) move = list[i];
        ASSERT_EQ(MoveName(move), m);
        stubs.Values.Candidates.push_back(move);
    }
    int childCalls = 0;
    stubs.Values.ChildMated = [&](TChessboard&) {
        ++childCalls;
        return row.ChildrenMated;
    };
    EXPECT_EQ((FindForcedMateThreadLevel<3, 0, Log, true, false, 9>(g, kRootDepth - 1)), row.ExpectedAnswer)
        << "launcher answer " << (int)row.Answer;
    EXPECT_EQ(launcher.Call.Calls, 1);
    EXPECT_EQ(launcher.Call.Values.LogMoves, Log ? 1 : 0);
    EXPECT_EQ(childCalls > 0, row.SearchesItself) << "launcher answer " << (int)row.Answer;
}

TEST_P(FFMStepLauncherAnswer, OnlyOneIsAMate)
{
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    ExpectLauncherAnswerTaken<false>(GetParam());
    ExpectLauncherAnswerTaken<true>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Codes, FFMStepLauncherAnswer,
                         ::testing::Values(TLauncherRow{1, false, true, false}, TLauncherRow{0, true, false, false},
                                           TLauncherRow{FFMThreadsNotStarted, true, true, true},
                                           TLauncherRow{FFMThreadsNotStarted, false, false, true}, TLauncherRow{253, false, false, false},
                                           TLauncherRow{254, false, false, true}, TLauncherRow{255, false, false, true},
                                           TLauncherRow{253, true, false, false}));

// A node inside a side search of its line (the block-black-pawns re-search, the queen-line search of the
// defence analysis), inside White's move preparation or inside the root analysis (`SolvePosition`) on this
// thread searches its moves itself: those searches keep their positions in slots of this thread that workers
// would not see.
TEST(FFMStepLauncherAnswer, SideSearchAndMovePreparationKeepTheNodeToItsThread)
{
    // A node of depth 0 has no depth bound and is bounded by its plies: it is never split either.
    enum class TInside { Nothing, BlockBlackPawns, MovePreparation, SolvePosition, DepthZero };
    for (const TInside inside :
         {TInside::Nothing, TInside::BlockBlackPawns, TInside::MovePreparation, TInside::SolvePosition, TInside::DepthZero}) {
        SCOPED_TRACE((int)inside);
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = 0;
        TStepProblem t(kQueenCaptureFen, 8);
        TChessboard& g = NodeOfMultithreadingLevel(t);
        TMove list[MaxMovesPerPosition];
        const int n = GenerateFullWhiteMoveList(g, list);
        stubs.Values.Candidates.assign(list, list + std::min(n, 2));
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, false; };
        TSearchStateData& s = g.PlyStack->SearchState.Data;
        const i16 level = s.BlockBlackPawnsPly;
        u8& nesting = s.PreparationNesting;
        if (inside == TInside::BlockBlackPawns) s.BlockBlackPawnsPly = 7;
        if (inside == TInside::MovePreparation) ++nesting;
        if (inside == TInside::SolvePosition) s.bInsideSolvePosition = 1;
        const u16 depth = inside == TInside::DepthZero ? 0 : (u16)(kRootDepth - 1);
        EXPECT_FALSE((FindForcedMateThreadLevel<5, 0, false, true, false, 9>(g, depth)));
        if (inside == TInside::MovePreparation) --nesting;
        s.bInsideSolvePosition = 0;
        s.BlockBlackPawnsPly = level;
        EXPECT_EQ(launcher.Call.Calls, inside == TInside::Nothing ? 1 : 0);
        EXPECT_EQ(childCalls > 0, inside != TInside::Nothing);
    }
}

// The launcher runs the node's own instance on the workers.
template <int Level, int Group, int Quick>
TFFMLaunchValues LaunchedValues()
{
    TStubbedCallees stubs;
    TFakeLauncherScope launcher;
    launcher.Call.Answer = 0;
    TStepProblem t(kQueenCaptureFen, 8, Level, Group);
    TChessboard& g = NodeOfMultithreadingLevel(t);
    TMove list[MaxMovesPerPosition];
    const int n = GenerateFullWhiteMoveList(g, list);
    stubs.Values.Candidates.assign(list, list + std::min(n, 2));
    (void)FindForcedMateThreadLevel<Level, Group, false, true, false, Quick>(g, kRootDepth - 1);
    EXPECT_EQ(launcher.Call.Calls, 1) << Level << "/" << Group << "/" << Quick;
    return launcher.Call.Values;
}

TEST(FFMStepLauncherAnswer, WorkersRunTheNodesOwnInstance)
{
    struct TRow {
        TFFMLaunchValues Got;
        int Level, Group, Quick;
    };
    const TRow rows[] = {{LaunchedValues<7, 255, 11>(), 7, 255, 11}, {LaunchedValues<8, 255, 11>(), 8, 255, 11},
                         {LaunchedValues<9, 255, 11>(), 9, 255, 11}, {LaunchedValues<2, 255, 11>(), 2, 255, 11},
                         {LaunchedValues<3, 255, 11>(), 3, 255, 11}, {LaunchedValues<2, 1, 11>(), 2, 1, 11},
                         {LaunchedValues<3, 0, 11>(), 3, 0, 11}};
    for (const TRow& r : rows) {
        EXPECT_EQ(r.Got.ThreatLevel, r.Level);
        EXPECT_EQ(r.Got.VerifyHeuristics, r.Group);
        EXPECT_EQ(r.Got.LookForQuickerMateDepth, r.Quick);
        EXPECT_EQ(r.Got.LogMoves, 0);
        EXPECT_EQ(r.Got.UseTemporaryRegister, 1);
        EXPECT_EQ(r.Got.CapDepthAfterQueenMove, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// The steps of the group Partially, the level-2 and level-3 twins of the other groups, the entry step of
// the deep levels and the position test's threat step: a candidate that gives no check is played; when it
// stalemates it proves nothing, and when every Black reply after it is mated the node is mated and stored.

using TInstanceRun = bool (*)(TChessboard&, u16);

struct TInstanceRow {
    const char* Name;
    TInstanceRun Run;
};

const TInstanceRow kQuietCandidateInstances[] = {
    {"level2_partially", &FindForcedMateThreadLevel<2, 255, false, true, false, 11>},
    {"level3_partially", &FindForcedMateThreadLevel<3, 255, false, true, false, 11>},
    {"level7_partially", &FindForcedMateThreadLevel<7, 255, false, true, false, 11>},
    {"level8_partially", &FindForcedMateThreadLevel<8, 255, false, true, false, 11>},
    {"level9_partially", &FindForcedMateThreadLevel<9, 255, false, true, false, 11>},
    {"entry_partially", &FindForcedMateThreadLevel<2, 255, false, true, false, -11>},
    {"level2_yes", &FindForcedMateThreadLevel<2, 1, false, true, false, 11>},
    {"level3_yes", &FindForcedMateThreadLevel<3, 1, false, true, false, 11>},
    {"level2_no", &FindForcedMateThreadLevel<2, 0, false, true, false, 11>},
    {"level3_no", &FindForcedMateThreadLevel<3, 0, false, true, false, 11>},
    {"position_test_threat", &FindForcedMateThreadLevel<3, 0, false, true, false, 3>},
};

class FFMStepQuietCandidate : public ::testing::TestWithParam<TInstanceRow> {};

TEST_P(FFMStepQuietCandidate, StalemateFailsAndAMatedReplySetMates)
{
    const TInstanceRow& row = GetParam();
    {
        // Qc7 leaves the black king without a move and not in check.
        TStubbedCallees stubs;
        TStepProblem t("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 6);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("c1c7")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_FALSE(row.Run(t.Root(), kRootDepth)) << row.Name << ": a stalemate proved a mate";
        EXPECT_EQ(childCalls, 0);
        EXPECT_NE(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0), TR_MATE);
    }
    {
        // Ra2 gives no check and leaves Black one reply, which the child search mates.
        TStubbedCallees stubs;
        TStepProblem t("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 6);
        EnableRegister(t.P);
        stubs.Values.Candidates = {t.Move("a1a2")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_TRUE(row.Run(t.Root(), kRootDepth)) << row.Name;
        EXPECT_EQ(childCalls, 1) << row.Name;
        EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0), TR_MATE) << row.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMStepQuietCandidate, ::testing::ValuesIn(kQuietCandidateInstances),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The sub-searches of the position test: a skip one ply above a node (or higher) ends it with no mate, and
// nothing is stored; every mate they answer or store holds by the exact search.

struct TPositionTestMember {
    const char* Name;
    TInstanceRun Run;
    u16 Moves;
};
const TPositionTestMember kPositionTestMembers[] = {
    {"threat", &FindForcedMateThreadLevel<3, 0, false, true, false, 3>, 4},
    {"checks", &FindForcedMateThreadLevel<0, 0, false, true, true, 0>, 10},
    {"checks_relaxed", &FindForcedMateThreadLevel<3, 0, false, true, true, 0>, 10},
};

// The depth cap after a queen move, on the running instances that have it: a White queen move against a
// black side with fewer than three figures off the edge searches the positions after Black's replies with
// the depth 4 (so that they no longer split over threads); the same move in an instance without the cap
// keeps the depth one below its own. The rules of the values no solve runs (no temporary register) are
// those of a running instance whose problem has no register, so no instance is built for a test alone.
std::vector<u16> ChildDepths;
bool RecordChildDepth(TChessboard&, u16 depth)
{
    ChildDepths.push_back(depth);
    return false;
}

struct TDepthCapRow {
    const char* Name;
    TInstanceRun Run;
    u16 ChildDepth;
};
const TDepthCapRow kDepthCapRows[] = {
    {"checks_capped", &FindForcedMateThreadLevel<0, 0, false, true, true, 0>, 4},
    {"checks_relaxed_capped", &FindForcedMateThreadLevel<3, 0, false, true, true, 0>, 4},
    {"level0_uncapped", &FindForcedMateThreadLevel<0, 0, false, true, false, 9>, kRootDepth - 1},
};

TEST(FFMStepDepthCap, QueenMoveCapsTheChildDepthWhereTheInstanceSaysSo)
{
    for (const TDepthCapRow& row : kDepthCapRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        FFMStepCallees.SearchChild = &RecordChildDepth;
        TStepProblem t("4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", 5, 0);
        stubs.Values.Candidates = {t.Move("a1a4")};
        ChildDepths.clear();
        EXPECT_FALSE(row.Run(t.Root(), kRootDepth));
        ASSERT_FALSE(ChildDepths.empty());
        for (u16 depth : ChildDepths) EXPECT_EQ(depth, row.ChildDepth);
    }
}

// The per-ply bookkeeping that a child's search finds at the node's plies: the threat step of the position
// test publishes its candidates, the index of the move being searched and Black's replies; the heuristic
// sub-test search (the relaxation of the checking step) writes none of them, so the ply keeps what it held.
// Either way the ply holds its earlier list again once the node has returned.
struct TBookkeepingSeen {
    u16 Plies = 0;
    bool Seen = false;
    const TMove* Candidates = nullptr;
    u8 CandidateCount = 0;
    u8 CandidateIndex = 0;
    const TMove* Replies = nullptr;
};
TBookkeepingSeen BookkeepingSeen;
bool RecordBookkeeping(TChessboard& g, u16)
{
    const TSearchStateData& s = g.PlyStack->SearchState.Data;
    const u16 p = BookkeepingSeen.Plies;
    BookkeepingSeen.Seen = true;
    BookkeepingSeen.Candidates = s.MoveList[p];
    BookkeepingSeen.CandidateCount = s.MoveCount[p];
    BookkeepingSeen.CandidateIndex = s.MoveIndex[p];
    BookkeepingSeen.Replies = s.MoveList[p - 1];
    return false;
}

struct TBookkeepingRow {
    const char* Name;
    TInstanceRun Run;
    bool Writes;
};
const TBookkeepingRow kBookkeepingRows[] = {
    {"position_test_threat_step", &FindForcedMateThreadLevel<3, 0, false, true, false, 3>, true},
    {"heuristic_subtest_search", &FindForcedMateThreadLevel<3, 0, false, true, true, 0>, false},
};

TEST(FFMStepBookkeeping, HeuristicSubtestSearchLeavesThePlyBookkeepingAlone)
{
    static_assert(TFFMStepKey{3, 0, false, true, true, 0} == FFMRelaxationStep(FFMPositionTestCheckingStep));
    constexpr u8 kUntouchedIndex = 200;
    for (const TBookkeepingRow& row : kBookkeepingRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        FFMStepCallees.SearchChild = &RecordBookkeeping;
        TStepProblem t("4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", 5, 3);
        stubs.Values.Candidates = {t.Move("a1a4")};
        TSearchStateData& s = t.P.State();
        const u16 p = t.Root().PliesLeft;
        s.MoveList[p] = nullptr;
        s.MoveCount[p] = 0;
        s.MoveIndex[p] = kUntouchedIndex;
        s.MoveList[p - 1] = nullptr;
        BookkeepingSeen = TBookkeepingSeen{};
        BookkeepingSeen.Plies = p;
        EXPECT_FALSE(row.Run(t.Root(), kRootDepth));
        ASSERT_TRUE(BookkeepingSeen.Seen);
        if (row.Writes) {
            EXPECT_NE(BookkeepingSeen.Candidates, nullptr);
            EXPECT_EQ(BookkeepingSeen.CandidateCount, 1);
            EXPECT_EQ(BookkeepingSeen.CandidateIndex, 0);
            EXPECT_NE(BookkeepingSeen.Replies, nullptr);
        } else {
            EXPECT_EQ(BookkeepingSeen.Candidates, nullptr);
            EXPECT_EQ(BookkeepingSeen.CandidateCount, 0);
            EXPECT_EQ(BookkeepingSeen.CandidateIndex, kUntouchedIndex);
            EXPECT_EQ(BookkeepingSeen.Replies, nullptr);
        }
        EXPECT_EQ(s.MoveList[p], nullptr);
        EXPECT_EQ(s.MoveList[p - 1], nullptr);
    }
}

TEST(FFMPositionTestMembers, SkipAboveTheNodeIsNeverAMate)
{
    for (const TPositionTestMember& member : kPositionTestMembers)
        for (const int above : {1, 2, 3})
            for (const u8 mode : {0, 1, 2}) {
                TStubbedCallees stubs;
                // No mate here within the plies; White's candidates both check.
                TStepProblem t(kQueenCaptureFen, 4, 0, 0);
                EnableRegister(t.P);
                t.Root().Heur = SH_SAVEQUEENROOK;
                t.Root().HeurParams = ComputeHeurParams(t.Root());
                stubs.Values.Candidates = {t.Move("g2g8"), t.Move("g2h2")};
                stubs.Values.ChildMated = [](TChessboard&) { return true; };
                TSolveState& st = t.P.Problem.SolveState;
                const u32 cuts = st.SkipCuts.load();
                ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(t.Root().PliesLeft + above), mode));
                EXPECT_FALSE(member.Run(t.Root(), member.Moves)) << member.Name << ", skip " << above << " plies above";
                EXPECT_GT(st.SkipCuts.load(), cuts) << member.Name;
                EXPECT_NE(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0), TR_MATE) << member.Name;
                st.RestoreAfterSkip();
            }
}

// The same set-up answers mate when nothing is pending, and no mate, storing nothing, under a stop.
TEST(FFMPositionTestMembers, StopIsNeverAMate)
{
    for (const TPositionTestMember& member : kPositionTestMembers)
        for (const bool stop : {false, true}) {
            TStubbedCallees stubs;
            TStepProblem t(kQueenCaptureFen, 6, 0, 0);
            EnableRegister(t.P);
            t.Root().Heur = SH_SAVEQUEENROOK;
            t.Root().HeurParams = ComputeHeurParams(t.Root());
            stubs.Values.Candidates = {t.Move("g2g8"), t.Move("g2h2")};
            stubs.Values.ChildMated = [](TChessboard&) { return true; };
            if (stop) t.P.Problem.SolveState.RequestStop();
            EXPECT_EQ(member.Run(t.Root(), member.Moves), !stop) << member.Name << (stop ? " under a stop" : "");
            EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0) == TR_MATE, !stop) << member.Name;
        }
}

void PrintTo(const TPositionTestMember& member, std::ostream* out) { *out << member.Name; }

// One test per member, so that CTest's shares run them side by side; each member proves some mates.
class FFMPositionTestMemberAudit : public ::testing::TestWithParam<TPositionTestMember> {};

TEST_P(FFMPositionTestMemberAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    const TPositionTestMember& member = GetParam();
    std::vector<std::string> fens = SeededPositions(4117, 4);
    // The threat step with four moves proves the mate in six here, through children whose quicker mates
    // needed additional moves: stored as a mate within seven plies, it was false.
    fens.push_back("8/8/N7/3k1r2/5R2/8/6K1/R7 w - - 0 1");
    fens.push_back("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    fens.push_back("8/5P1k/5K2/8/8/8/8/8 w - - 0 1");
    TAuditScope audit;
    int trues = 0;
    for (const std::string& fen : fens)
        for (const u32 heur : {0u, (u32)(SH_SAVEQUEENROOK | SH_KEEPKINGONTHEEDGE), (u32)SH_DONTLETFIGUREUNBLOCK}) {
            TStepProblem t(fen, kProblemMoves, 0, 0);
            EnableRegister(t.P);
            t.Root().Heur = heur;
            t.Root().HeurParams = ComputeHeurParams(t.Root());
            trues += member.Run(t.Root(), member.Moves) ? 1 : 0;
        }
    ExpectAuditedMatesProved(audit, trues);
}

INSTANTIATE_TEST_SUITE_P(FFMPositionTestMembers, FFMPositionTestMemberAudit, ::testing::ValuesIn(kPositionTestMembers),
                         [](const auto& info) { return std::string(info.param.Name); });

// With at least 13 plies left the move preparation runs on the node's list, an empty one too: the special
// heuristics it arms stay on the board, for a caller that goes on with the same board (the level-3
// relaxation, the heuristics fallback). With fewer plies nothing is prepared.
int PreparedEmptyCount = -1;
u8 ArmEdgeHeuristic(TChessboard& b, u8 count, TMove*, i32* tablebase)
{
    PreparedEmptyCount = count;
    *tablebase = 0;
    b.Heur |= SH_KEEPKINGWITHINEXTEDGE;
    return count;
}

TEST(FFMStepCandidates, EmptyListIsPreparedAndKeepsWhatThePreparationArmed)
{
    struct TRow {
        int Moves;
        bool Prepared;
    } rows[] = {{7, true}, {8, true}, {6, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Moves);
        TStubbedCallees stubs;
        FFMStepCallees.PrepareMoves = &ArmEdgeHeuristic;
        TStepProblem t(kQueenCaptureFen, row.Moves);
        stubs.Values.Candidates = {};
        PreparedEmptyCount = -1;
        EXPECT_FALSE(RunLevel3(t.Root()));
        EXPECT_EQ(PreparedEmptyCount, row.Prepared ? 0 : -1);
        EXPECT_EQ((t.Root().Heur & SH_KEEPKINGWITHINEXTEDGE) != 0, row.Prepared) << "the armed heuristic was lost";
    }
}

// A stop that comes while a reply's search runs does not skip the capture fallback: the fallback decides
// the reply as it would without the stop, a mate it proves is answered (and not stored), and the real core
// search under the stop proves nothing. The stop then ends the node at its next move.
TEST(FFMStepStop, CaptureFallbackRunsAfterAStopAndProvesOnlyWhatItProves)
{
    struct TRow {
        const char* Name;
        bool RealFallback;
        i8 FallbackAnswer;
        bool Mate;
    } rows[] = {{"fallback finds no mate", false, 0, false},
                {"fallback proves every reply", false, 1, true},
                {"core search under the stop", true, 0, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        if (row.RealFallback) FFMStepCallees.FallbackSearch = nullptr;
        TStepProblem t(kQueenCaptureFen, 6);
        EnableRegister(t.P);
        TSolveState& st = t.P.Problem.SolveState;
        stubs.Values.Candidates = {t.Move("d1d5"), t.Move("g2g3")};
        int children = 0;
        stubs.Values.ChildMated = [&st, &children](TChessboard&) {
            if (++children == 1) st.RequestStop();
            return false;
        };
        const i8 answer = row.FallbackAnswer;
        stubs.Values.Fallback = [answer](TChessboard&) { return answer; };
        EXPECT_EQ(RunLevel3(t.Root()), row.Mate);
        if (!row.RealFallback) EXPECT_GE(stubs.Values.FallbackCalls, 1) << "the stop skipped the capture fallback";
        EXPECT_EQ(children, row.Mate ? children : 1) << "the stop did not end the node at its next move";
        EXPECT_NE(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0), TR_MATE) << "stored under a stop";
        st.BeginSolve();
    }
}

// Two moves to go (depth 2) on a node with more plies: the mate in two is asked of a copy cut to three plies
// in the snapshot where the node builds its children; the node keeps its own plies.
TEST(FFMStepShallow, DepthTwoAsksTheMateInTwoOfACopyInTheNodesChildSlot)
{
    struct TRow {
        const char* Fen;
        bool Mate;
    } rows[] = {{"k7/8/2K5/8/8/8/8/7R w - - 0 1", true}, {"k7/8/8/8/8/8/8/K6R w - - 0 1", false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Fen);
        TStepProblem t(row.Fen, 4);
        TChessboard& node = t.Root();
        const u16 p = node.PliesLeft;
        ASSERT_EQ(p, 7);
        TChessboard& slot = *node.PlyStack->ChildSlot(p);
        slot.PliesLeft = 0;
        EXPECT_EQ((FindForcedMateThreadLevel<3, 0, false, true, false, 9>(node, 2)), row.Mate);
        EXPECT_EQ(node.PliesLeft, p);
        EXPECT_EQ(slot.PliesLeft, 3);
        EXPECT_EQ(slot.Parent, node.Parent);
        EXPECT_EQ(std::memcmp(slot.Fields, node.Fields, sizeof node.Fields), 0);
    }
}

// The shortcut's mate in two answers from the temporary register and records there what its search proves, at
// three plies, both on the node itself (three plies left) and on the copy cut to three plies (depth 2), in
// instances with and without a register use of their own: an entry of a mate within 1 to 3 plies or of no mate
// within at least 3 answers; a no-mate of fewer plies or a longer mate does not, and the search decides and
// records its verdict. A root of 9 plies neither asks nor records, and a search under a stop records nothing.
TEST(FFMStepShallow, MateInTwoAnswersFromTheRegisterAndRecordsItsVerdict)
{
    using TStep = bool (*)(TChessboard&, u16);
    struct TInstance {
        const char* Name;
        TStep Step;
        bool DepthBound;  // a depth of 2 bounds the node at three plies
    } instances[] = {
        {"level 3", &FindForcedMateThreadLevel<3, 0, false, true, false, 9>, true},
        {"level 3 without its own register use", &FindForcedMateThreadLevel<3, 0, false, false, false, 9>, true},
        {"level 8 of group Partially, quicker-mate depth 11", &FindForcedMateThreadLevel<8, 255, false, true, false, 11>, true},
        {"the position test's threat step", &FindForcedMateThreadLevel<3, 0, false, true, false, 3>, true},
        {"the deep entry", &FindForcedMateThreadLevel<2, 0, false, true, false, -11>, false},
    };
    const char* const mateInTwo = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    const char* const noMateInTwo = "k7/8/8/8/8/8/8/K6R w - - 0 1";
    enum TEntry { None, Mate, NoMate };
    struct TRow {
        const char* Name;
        const char* Fen;
        int Moves;
        TEntry Stored;
        u16 StoredPlies;
        bool Stop;
        bool Answer;
        i8 Known;  // the register's answer for three plies afterwards
    } rows[] = {
        {"a mate searched is recorded", mateInTwo, 6, None, 0, false, true, TR_MATE},
        {"a no-mate searched is recorded", noMateInTwo, 6, None, 0, false, false, TR_NO_MATE},
        {"an entry of a mate in two answers", noMateInTwo, 6, Mate, 3, false, true, TR_MATE},
        {"an entry of a mate in one answers", noMateInTwo, 6, Mate, 1, false, true, TR_MATE},
        {"an entry of no mate within three plies answers", mateInTwo, 6, NoMate, 3, false, false, TR_NO_MATE},
        {"an entry of no mate within five plies answers", mateInTwo, 6, NoMate, 5, false, false, TR_NO_MATE},
        {"no mate within one ply is searched past", mateInTwo, 6, NoMate, 1, false, true, TR_MATE},
        {"a mate in three is searched past", noMateInTwo, 6, Mate, 5, false, false, TR_NO_MATE},
        {"a root of nine plies neither asks nor records", noMateInTwo, 5, Mate, 3, false, false, TR_MATE},
        {"a search under a stop records nothing", mateInTwo, 6, None, 0, true, false, TR_NO_ANSWER},
    };
    for (const TInstance& instance : instances) {
        for (const bool onCopy : {false, true}) {
            if (onCopy && !instance.DepthBound) continue;
            for (const TRow& row : rows) {
                SCOPED_TRACE(std::string(instance.Name) + (onCopy ? ", a copy cut to three plies: " : ", three plies left: ") + row.Name);
                TStepProblem t(row.Fen, row.Moves);
                EnableRegister(t.P);
                TAggregatedTemporaryChessboardRegister& reg = *t.P.Problem.TemporaryRegister;
                TChessboard& node = t.Root();
                if (row.Stored != None) ASSERT_TRUE(reg.InsertEntry(row.StoredPlies, node, row.Stored == Mate));
                const u32 entries = reg.GetElementsCount();
                if (!onCopy) node.PliesLeft = 3;
                const u16 plies = node.PliesLeft;
                TSolveState& st = t.P.Problem.SolveState;
                if (row.Stop) st.RequestStop();
                EXPECT_EQ(instance.Step(node, onCopy ? 2 : kRootDepth), row.Answer);
                st.BeginSolve();
                EXPECT_EQ(node.PliesLeft, plies);
                EXPECT_EQ(reg.Find(3, node, 0, 0), row.Known);
                // A recorded verdict enters the entry of the position's squares, the node's or its copy's alike.
                EXPECT_EQ(reg.GetElementsCount(), row.Stored == None && !row.Stop ? entries + 1 : entries);
            }
        }
    }
}

static_assert(FFMReachableSteps().Contains(FFMPositionTestThreatStep) && FFMReachableSteps().Contains(FFMPositionTestCheckingStep));
static_assert(FFMReachableSteps().Contains(FFMRelaxationStep(FFMPositionTestCheckingStep)));

} // namespace
