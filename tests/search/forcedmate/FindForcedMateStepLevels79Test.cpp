// The FindForcedMate steps of threat levels 7 to 9 and the level-2 step they fall back on after White has
// taken a black queen: the faults of the step shown on these instances with stubbed callees (each row a way
// a step once answered a mate it had not proved), the probe caps and child depths of their quicker-mate
// form, the repetition test, the launcher's answers, what they store and log, the condition of the
// heuristics fallback, the widened candidate request, and the proof audit of real passes at every level and
// group of these instances.
#include <gtest/gtest.h>

#include "search/probes/FFMCandidateGenerators.h"
#include "search/boardfacts/MovesLog.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/shortsearches/PositionRepetition.h"
#include "tests/search/forcedmate/FindForcedMateStepSupport.h"

namespace {

using namespace FFMStepTesting;

using TInstanceRun = bool (*)(TChessboard&, u16);

struct TDeepStep {
    const char* Name;
    TInstanceRun Run;
    int Level;
    int Group;
    bool Log;
};

#define KV_DEEP_STEP(t, g, log, name) {name, &FindForcedMateThreadLevel<t, g, log, true, false, 11>, t, g, log}

// The eighteen instances that the roots of levels 7 to 9 run and the three level-2 steps of their fallback.
const TDeepStep kDeepSteps[] = {
    KV_DEEP_STEP(7, 1, false, "level7_yes"),       KV_DEEP_STEP(7, 0, false, "level7_no"),
    KV_DEEP_STEP(7, 255, false, "level7_partially"), KV_DEEP_STEP(7, 1, true, "level7_yes_log"),
    KV_DEEP_STEP(7, 0, true, "level7_no_log"),     KV_DEEP_STEP(7, 255, true, "level7_partially_log"),
    KV_DEEP_STEP(8, 1, false, "level8_yes"),       KV_DEEP_STEP(8, 0, false, "level8_no"),
    KV_DEEP_STEP(8, 255, false, "level8_partially"), KV_DEEP_STEP(8, 1, true, "level8_yes_log"),
    KV_DEEP_STEP(8, 0, true, "level8_no_log"),     KV_DEEP_STEP(8, 255, true, "level8_partially_log"),
    KV_DEEP_STEP(9, 1, false, "level9_yes"),       KV_DEEP_STEP(9, 0, false, "level9_no"),
    KV_DEEP_STEP(9, 255, false, "level9_partially"), KV_DEEP_STEP(9, 1, true, "level9_yes_log"),
    KV_DEEP_STEP(9, 0, true, "level9_no_log"),     KV_DEEP_STEP(9, 255, true, "level9_partially_log"),
    KV_DEEP_STEP(2, 1, false, "fallback_yes"),     KV_DEEP_STEP(2, 0, false, "fallback_no"),
    KV_DEEP_STEP(2, 255, false, "fallback_partially"),
};
#undef KV_DEEP_STEP

// Every instance of the table is one that a solve runs, and the fallback rows are what levels 7 to 9 link to.
constexpr bool DeepStepsRun()
{
    for (int level = 7; level <= 9; ++level)
        for (int group : FFMGroups)
            for (bool log : {false, true}) {
                const TFFMStepKey k{level, group, log, true, false, 11};
                if (!FFMReachableSteps().Contains(k) || !FFMHasHeuristicsFallback(k)) return false;
                if (!(FFMHeuristicsFallbackStep(k) == TFFMStepKey{2, group, false, true, false, 11})) return false;
                if (!(FFMChildStep(k) == k)) return false;
            }
    return true;
}
static_assert(DeepStepsRun());

std::string StepName(const ::testing::TestParamInfo<TDeepStep>& info) { return info.param.Name; }
void PrintTo(const TDeepStep& step, std::ostream* out) { *out << step.Name; }

// A move of the board's side to move, by name.
TMove FindMove(TChessboard& b, const std::string& text)
{
    TMove list[2 * MaxMovesPerPosition];
    int n = 0;
    if (b.PliesLeft % 2 == 1) {
        n = GenerateFullWhiteMoveList(b, list);
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackFigure(b.Fields[sq])) n += GenerateBlackFigureMoves(b, sq, list + n);
    }
    for (int i = 0; i < n; ++i)
        if (MoveName(list[i]) == text) return list[i];
    ADD_FAILURE() << "no move " << text;
    return TMove{};
}

// Plays the moves from the root, each on a child slot of the board before: the board at the end of the line.
TChessboard& PlayLine(TStepProblem& t, const std::vector<std::string>& moves)
{
    TChessboard* b = &t.Root();
    for (const std::string& text : moves) {
        TMove m = FindMove(*b, text);
        TChessboard& c = CopyIntoChildSlot(*b);
        if (b->PliesLeft % 2 == 1)
            EXPECT_TRUE(c.MakeWhiteMove(&m)) << text;
        else
            EXPECT_GT(c.MakeBlackMove(&m, false), 0) << text;
        b = &c;
    }
    return *b;
}

// A rook ending takes a few moves to mate: the filter of the group Yes refutes a White move with fewer
// moves left, before the replies the rows are about are searched.
constexpr int kLineMoves = 10;

// No special heuristic on the root (the pass's own one off too): the filter of the group Yes then keeps the
// replies that the rows are about.
void WithoutSpecialHeuristics(TStepProblem& t)
{
    t.Root().Heur = 0;
    t.Root().HeurParams = ComputeHeurParams(t.Root());
}

size_t LogLinesIn(const std::filesystem::path& folder)
{
    size_t lines = 0;
    for (const auto& file : FilesIn(folder)) lines += ReadLogLines(file).size();
    return lines;
}

// ---------------------------------------------------------------------------------------------------
// Faults: one row per way a step answered or stored a mate it had not proved, on every instance.

struct TFaultRow {
    const char* Name;
    std::function<void(TStubs&, TStepProblem&)> Arrange;
    std::string Fen;
    int Moves;
    bool ExpectedAnswer;
    std::function<void(TStubs&, TStepProblem&)> Check;
};

std::vector<TFaultRow> FaultRows()
{
    std::vector<TFaultRow> rows;
    // A mate value of the move preparation (a tablebase win, with or without a distance) only orders and
    // cuts the list: the moves it keeps are searched, and here every one of them is refuted.
    for (const i32 value : {1, 10}) {
        rows.push_back({value == 1 ? "preparation_win_without_distance" : "preparation_mate_value",
                        [value](TStubs& s, TStepProblem& t) {
                            s.Candidates = {t.Move("g2g3"), t.Move("d1d2")};
                            s.TablebaseAnswer = value;
                        },
                        kQueenCaptureFen, 7, false, nullptr});
    }
    // The core search after White took the black queen mates the first reply only: the other replies are
    // searched, and they escape.
    rows.push_back({"capture_fallback_mates_one_reply",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.Fallback = [&s](TChessboard&) { return (i8)(s.FallbackCalls == 1 ? 1 : 0); };
                    },
                    kQueenCaptureFen, 4, false,
                    [](TStubs& s, TStepProblem&) { EXPECT_GE(s.FallbackCalls, 2) << "the second reply was never searched"; }});
    rows.push_back({"capture_fallback_mates_every_reply",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.Fallback = [](TChessboard&) { return (i8)1; };
                    },
                    kQueenCaptureFen, 4, true,
                    [](TStubs& s, TStepProblem&) { EXPECT_GE(s.FallbackCalls, 2); }});
    // A skip of a Black reply one ply above the node: the node is cut short, the reply is not refuted.
    for (const int above : {1, 2}) {
        rows.push_back({above == 1 ? "skip_one_ply_above" : "skip_two_plies_above",
                        [above](TStubs& s, TStepProblem& t) {
                            s.Candidates = {t.Move("d1d5")};
                            s.ChildMated = [](TChessboard&) { return true; };
                            ASSERT_TRUE(t.P.Problem.SolveState.RequestSkip(SS_ALL_THREADS, (u16)(t.Root().PliesLeft + above), 0));
                        },
                        kQueenCaptureFen, 4, false,
                        [](TStubs&, TStepProblem& t) {
                            EXPECT_GE(t.P.Problem.SolveState.SkipCuts.load(), 1u);
                            t.P.Problem.SolveState.RestoreAfterSkip();
                        }});
    }
    // A quicker mate that needs the additional moves of an enclosing deepening is no mate within the plies.
    rows.push_back({"allowance_mate_inside_a_deepening",
                    [](TStubs& s, TStepProblem& t) {
                        t.P.State().DeepeningNesting = 1;
                        s.Quicker = [](TChessboard& b, int) {
                            b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
                            return true;
                        };
                    },
                    kQueenCaptureFen, 7, false,
                    [](TStubs&, TStepProblem& t) {
                        EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0);
                        t.P.State().DeepeningNesting = 0;
                    }});
    // Child and grandchild in one slot: nothing is searched, nothing proved.
    rows.push_back({"child_and_grandchild_share_a_slot",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("d1d5")};
                        s.ChildMated = [](TChessboard&) {
                            ADD_FAILURE() << "a child searched in a shared slot";
                            return true;
                        };
                        t.P.State().SecondBlockLimit = t.Root().PliesLeft;
                    },
                    kQueenCaptureFen, 4, false, [](TStubs&, TStepProblem& t) { t.P.State().SecondBlockLimit = SecondBlockUnused; }});
    // A White move that stalemates proves nothing; the next one, whose replies are all mated, mates.
    rows.push_back({"stalemate_then_mate",
                    [](TStubs& s, TStepProblem& t) {
                        s.Candidates = {t.Move("c1c7"), t.Move("c1c8")};
                        s.ChildMated = [](TChessboard&) { return true; };
                    },
                    "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 4, true, nullptr});
    return rows;
}

class FFMLevels79Faults : public ::testing::TestWithParam<TDeepStep> {};

TEST_P(FFMLevels79Faults, StepAnswersWhatWasProved)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TFaultRow& row : FaultRows()) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, row.Moves, step.Level, step.Group);
        row.Arrange(stubs.Values, t);
        EXPECT_EQ(step.Run(t.Root(), kRootDepth), row.ExpectedAnswer);
        if (row.Check) row.Check(stubs.Values, t);
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels79Faults, ::testing::ValuesIn(kDeepSteps), StepName);

// Every reply of a list longer than a signed byte counts is searched, the last one too; a White list of 255
// candidates is searched to its last move.
TEST_P(FFMLevels79Faults, LongListsAreSearchedToTheEnd)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    {
        const std::string fen = "q2qk2q/1r4r1/b1q2q1b/5q2/n2q2qn/3q4/PP5P/KB6 w - - 0 1";
        TStubbedCallees stubs;
        TStepProblem t(fen, 4, step.Level, step.Group);
        WithoutSpecialHeuristics(t);
        const TMove quiet = t.Move("h2h3");
        const std::vector<TMove> replies = RepliesAfter(t, quiet);
        ASSERT_GT(replies.size(), 128u) << "more replies than a signed byte counts";
        stubs.Values.Candidates = {quiet};
        const TMove last = replies.back();
        bool lastSearched = false;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            if (SameMove(g.LastMove, last)) lastSearched = true;
            return true;
        };
        EXPECT_TRUE(step.Run(t.Root(), kRootDepth));
        EXPECT_TRUE(lastSearched) << "the last generated reply was not searched";
    }
    {
        // 255 candidates (the same quiet move again and again), only the last of which is let mate.
        TStubbedCallees stubs;
        TStepProblem t("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 4, step.Level, step.Group);
        stubs.Values.Candidates.assign(254, t.Move("a1b1"));
        stubs.Values.Candidates.push_back(t.Move("a1a2"));
        stubs.Values.ChildMated = [](TChessboard& g) { return MoveName(g.Parent->LastMove) == "a1a2"; };
        EXPECT_TRUE(step.Run(t.Root(), kRootDepth));
    }
}

// ---------------------------------------------------------------------------------------------------
// Short depths and the quicker-mate form of these instances: an 11-ply probe whatever the position (also
// with the white king in check), fewer plies when the budget is small, and the child depth one below the
// node's, a White queen move included (these instances have no depth cap).

std::vector<int> ProbePlies;
std::vector<u16> ChildDepths;

struct TProbeRow {
    const char* Name;
    std::string Fen;
    int Moves;
    u16 Depth;
    const char* Candidate;
    int ProbePlies;  // -1: no probe runs
};

// No mate in one: the budget of two answers no mate at once.
const char* const kQueenEndFen = "4k3/8/8/4K3/8/8/8/Q7 w - - 0 1";
const TProbeRow kProbeRows[] = {
    {"root_depth_13_plies", kQueenEndFen, 7, kRootDepth, "a1a4", 11},
    {"white_king_in_check", "4k3/8/8/8/4r3/8/8/Q3K3 w - - 0 1", 7, kRootDepth, "e1d1", 11},
    {"root_depth_7_plies", kQueenEndFen, 4, kRootDepth, "a1a4", 11},
    {"budget_8", kQueenEndFen, 7, 8, "a1a4", 11},
    {"budget_5", kQueenEndFen, 7, 5, "a1a4", 7},
    {"budget_3", kQueenEndFen, 7, 3, "a1a4", 3},
    {"budget_2_shallow", kQueenEndFen, 7, 2, "a1a4", -1},
};

TEST_P(FFMLevels79Faults, ProbePliesAndChildDepths)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TProbeRow& row : kProbeRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, row.Moves, step.Level, step.Group);
        ProbePlies.clear();
        ChildDepths.clear();
        stubs.Values.Quicker = [](TChessboard&, int plies) {
            ProbePlies.push_back(plies);
            return false;
        };
        FFMStepCallees.SearchChild = [](TChessboard&, u16 depth) {
            ChildDepths.push_back(depth);
            return false;
        };
        stubs.Values.Candidates = {t.Move(row.Candidate)};
        EXPECT_FALSE(step.Run(t.Root(), row.Depth));
        if (row.ProbePlies < 0) {
            EXPECT_TRUE(ProbePlies.empty());
            EXPECT_TRUE(ChildDepths.empty());
            continue;
        }
        ASSERT_EQ(ProbePlies.size(), 1u);
        EXPECT_EQ(ProbePlies[0], row.ProbePlies);
        ASSERT_FALSE(ChildDepths.empty());
        for (const u16 depth : ChildDepths) EXPECT_EQ(depth, row.Depth - 1) << "a queen move changed the child depth";
    }
}

// ---------------------------------------------------------------------------------------------------
// Register: what these instances store, and with what length. A probe mate is stored with the probe's
// eleven plies; one that took the probe's own additional moves with the node's plies (never more); a
// mate of the move loop with the node's plies; nothing under a stop, after the scheduler stopped the
// thread, or without a register.

TEST_P(FFMLevels79Faults, StoresOnlyProvedMatesWithTheProvedLength)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    for (const bool allowance : {false, true}) {
        SCOPED_TRACE(allowance ? "probe mate with the additional moves" : "probe mate");
        TStubbedCallees stubs;
        TStepProblem t(fen, 7, step.Level, step.Group);
        EnableRegister(t.P);
        stubs.Values.Quicker = [allowance](TChessboard& b, int) {
            if (allowance) b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
            return true;
        };
        EXPECT_TRUE(step.Run(t.Root(), kRootDepth));
        const u16 p = t.Root().PliesLeft;
        EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(p, t.Root(), 0, 0), TR_MATE);
        EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(11, t.Root(), 0, 0) == TR_MATE, !allowance);
        EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0);
    }
    for (const int stop : {0, 1, 2}) {
        SCOPED_TRACE(stop == 0 ? "running" : stop == 1 ? "stop requested" : "scheduler stopped the thread");
        TStubbedCallees stubs;
        TStepProblem t(fen, 6, step.Level, step.Group);
        EnableRegister(t.P);
        if (stop == 1) t.P.Problem.SolveState.RequestStop();
        if (stop == 2)
            for (int i = 0; i < 256; ++i) RaiseCancelCount(t.P.State());
        stubs.Values.Candidates = {t.Move("a1a8")};
        EXPECT_EQ(step.Run(t.Root(), kRootDepth), stop != 1);
        EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(t.Root().PliesLeft, t.Root(), 0, 0) == TR_MATE, stop == 0);
    }
    {
        SCOPED_TRACE("no register");
        TStubbedCallees stubs;
        TStepProblem t(fen, 6, step.Level, step.Group);
        delete t.P.Problem.TemporaryRegister;
        t.P.Problem.TemporaryRegister = nullptr;
        ASSERT_EQ(TemporaryRegisterOf(t.Root()), nullptr);
        stubs.Values.Candidates = {t.Move("a1a8")};
        EXPECT_TRUE(step.Run(t.Root(), kRootDepth));
    }
}

// A mate of the move loop whose child took the added moves of an enclosing deepening: the steps of the
// "Partially" group (its entry and its level 7 to 9 steps) store it with the node's plies plus twice the
// deepening's cut of the plies, every other step with twice the additional moves. The cut is 3 moves here;
// the allowance is 0 (a mark left from before the allowance was armed) or the cut itself (armed).
TEST(FFMLevels79Register, AddedMovesOfTheRecordedMateFollowTheStepsGroup)
{
    struct TStep {
        const char* Name;
        TInstanceRun Run;
        int Level, Group;
        bool ByReduction;
    } steps[] = {{"level7_partially", &FindForcedMateThreadLevel<7, 255, false, true, false, 11>, 7, 255, true},
                 {"level9_partially", &FindForcedMateThreadLevel<9, 255, false, true, false, 11>, 9, 255, true},
                 {"entry_partially", &FindForcedMateThreadLevel<2, 255, false, true, false, -11>, 2, 255, true},
                 {"level7_no", &FindForcedMateThreadLevel<7, 0, false, true, false, 11>, 7, 0, false},
                 {"level8_yes", &FindForcedMateThreadLevel<8, 1, false, true, false, 11>, 8, 1, false},
                 {"entry_no", &FindForcedMateThreadLevel<2, 0, false, true, false, -11>, 2, 0, false}};
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    constexpr i16 Reduction = 3;
    for (const TStep& step : steps)
        for (const i16 allowance : {i16(0), Reduction}) {
            SCOPED_TRACE(std::string(step.Name) + (allowance ? ", allowance armed" : ", no allowance"));
            TStubbedCallees stubs;
            TStepProblem t(fen, 6, step.Level, step.Group);
            EnableRegister(t.P);
            TSearchStateData& s = t.P.State();
            s.DepthReduction = Reduction;
            s.AdditionalMovesAllowance = allowance;
            stubs.Values.Candidates = {t.Move("a1a2")};
            stubs.Values.ChildMated = [](TChessboard& g) {
                g.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
                return true;
            };
            const u16 p = t.Root().PliesLeft;
            ASSERT_TRUE(step.Run(t.Root(), kRootDepth));
            const u16 stored = (u16)(p + 2 * (step.ByReduction ? Reduction : allowance));
            EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(stored, t.Root(), 0, 0), TR_MATE);
            if (stored > p) EXPECT_NE(t.P.Problem.TemporaryRegister->Find((u16)(stored - 2), t.Root(), 0, 0), TR_MATE);
        }
}

// ---------------------------------------------------------------------------------------------------
// Repetition: a Black reply back to the position four plies up over reversible moves refutes the White
// move; a White move back to one drops it. Black's castling rights are part of the position; the search
// root is never a position the line may not return to (a first move that mates stays a key).

struct TRepetitionRow {
    const char* Name;
    std::string Fen;
    std::vector<std::string> Line;
    std::string Candidate;
    bool ExpectedAnswer;
    int ChildSearched;  // 1 some child is searched, 0 none, -1 either (the repeating reply may come first)
};

const TRepetitionRow kRepetitionRows[] = {
    {"reply_returns_four_plies_up", "7k/8/8/8/8/8/8/R5K1 w - - 0 1", {"a1a2", "h8h7", "a2a3", "h7h6"}, "a3a2", false, -1},
    // The knight check leaves the king one square, and going there repeats: with a single reply no filter
    // runs, and the step's own test refutes the move.
    {"only_reply_returns_four_plies_up", "6k1/p5pp/8/4N3/8/8/8/2K5 w - - 0 1", {"e5f7", "a7a6", "f7e5", "g8h8"}, "e5f7", false, 0},
    {"no_return", "7k/8/8/8/8/8/8/R5K1 w - - 0 1", {"a1a2", "h8h7", "a2a3", "h7h6"}, "a3a4", true, true},
    {"white_move_returns_four_plies_up", "7k/8/8/8/8/8/8/R5K1 w - - 0 1", {"a1a2", "h8h7", "a2a3", "h7h8"}, "a3a2", false, 0},
    {"return_to_the_search_root", "7k/8/8/8/8/8/8/R5K1 w - - 0 1", {"a1a2", "h8h7"}, "a2a1", true, true},
    {"castling_right_lost_between", "1n2k2r/8/8/8/8/2K5/8/R7 w k - 0 1", {"a1a2", "b8c6", "a2a3", "h8g8"}, "a3a2", true, true},
    {"no_castling_position", "1n3k1r/8/8/8/8/2K5/8/R7 w - - 0 1", {"a1a2", "b8c6", "a2a3", "h8g8"}, "a3a2", false, -1},
};

TEST_P(FFMLevels79Faults, RepetitionOfTheLine)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TRepetitionRow& row : kRepetitionRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, kLineMoves, step.Level, step.Group);
        WithoutSpecialHeuristics(t);
        TChessboard& node = PlayLine(t, row.Line);
        stubs.Values.Candidates = {FindMove(node, row.Candidate)};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
        EXPECT_EQ(step.Run(node, (u16)(kRootDepth - row.Line.size() / 2)), row.ExpectedAnswer);
        if (row.ChildSearched >= 0) EXPECT_EQ(childCalls > 0, row.ChildSearched == 1);
    }
}

// ---------------------------------------------------------------------------------------------------
// The launcher at a node of a multithreading level: only 1 is a proved mate, 0 no mate and 253 (the workers'
// repetition code) no mate either; any other code (no thread started, 254, 255) leaves the moves to the node.
// Its workers run the node's instance.

struct TLauncherRow {
    u8 Answer;
    bool ChildrenMated;
    bool ExpectedAnswer;
    bool SearchesItself;
};

const TLauncherRow kLauncherRows[] = {
    {1, false, true, false},   {0, true, false, false},   {FFMThreadsNotStarted, true, true, true}, {FFMThreadsNotStarted, false, false, true},
    {253, false, false, false}, {253, true, false, false}, {254, false, false, true},                 {255, false, false, true},
};

TEST_P(FFMLevels79Faults, LauncherAnswer)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TLauncherRow& row : kLauncherRows) {
        SCOPED_TRACE("launcher answer " + std::to_string(row.Answer) + (row.ChildrenMated ? ", children mated" : ""));
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = row.Answer;
        TStepProblem t(kQueenCaptureFen, 8, step.Level, step.Group);
        EnableRegister(t.P);
        TChessboard& g = NodeOfMultithreadingLevel(t);
        stubs.Values.Candidates = {FindMove(g, "d1d5"), FindMove(g, "g3g4")};
        int childCalls = 0;
        stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, row.ChildrenMated; };
        EXPECT_EQ(step.Run(g, kRootDepth - 1), row.ExpectedAnswer);
        EXPECT_EQ(launcher.Call.Calls, 1);
        EXPECT_EQ(childCalls > 0, row.SearchesItself);
        // The launcher's verdict is stored by the workers' nodes, not by this one.
        if (!row.SearchesItself) EXPECT_NE(t.P.Problem.TemporaryRegister->Find(g.PliesLeft, g, 0, 0), TR_MATE);
        const TFFMLaunchValues& v = launcher.Call.Values;
        EXPECT_EQ(v.ThreatLevel, step.Level);
        EXPECT_EQ(v.VerifyHeuristics, step.Group);
        EXPECT_EQ(v.LogMoves, step.Log ? 1 : 0);
        EXPECT_EQ(v.UseTemporaryRegister, 1);
        EXPECT_EQ(v.CapDepthAfterQueenMove, 0);
        EXPECT_EQ(v.LookForQuickerMateDepth, 11);
    }
}

// ---------------------------------------------------------------------------------------------------
// Groups: during the probe group No searches without any special heuristic, Yes and Partially without
// the step's own heuristic only; Partially trades the edge heuristic for the enclosure of the black king
// when White, without a queen, has at most one rook among four officers and the kings stand apart, or when
// the strict edge mark is set and White has exactly a queen and a bishop (the mark reads clear during the
// probe). The node's heuristics and the mark are back when the probe returns.

struct TGroupProbeRow {
    const char* Name;
    std::string Fen;
    u32 Heur;
    u8 Strict;
    u32 DuringYes;
    u32 DuringPartially;
    u8 StrictDuringPartially;
};

constexpr u32 kEdge = SH_KEEPKINGONTHEEDGE, kEnclosure = SH_ASSERTBLACKKINGSURROUNDED;
const TGroupProbeRow kGroupProbeRows[] = {
    {"other_heuristic_kept", kQueenCaptureFen, SH_FINDFORCEDMATE | SH_SAVEQUEENROOK, 0, SH_SAVEQUEENROOK, SH_SAVEQUEENROOK, 0},
    {"edge_traded_four_officers_apart", "7k/8/8/8/8/8/8/R1BNKB2 w - - 0 1", SH_FINDFORCEDMATE | kEdge, 0, kEdge, kEnclosure, 0},
    {"edge_kept_kings_close", "8/8/8/8/8/6k1/8/R1BNKB2 w - - 0 1", SH_FINDFORCEDMATE | kEdge, 0, kEdge, kEdge, 0},
    {"edge_kept_two_rooks", "4k3/8/8/8/8/8/8/R1BNKB1R w - - 0 1", SH_FINDFORCEDMATE | kEdge, 0, kEdge, kEdge, 0},
    {"strict_queen_and_bishop", "k7/8/8/8/8/8/8/2BQK3 w - - 0 1", SH_FINDFORCEDMATE | kEdge, 1, kEdge, kEnclosure, 0},
    {"strict_queen_and_knight", "k7/8/8/8/8/8/8/2NQK3 w - - 0 1", SH_FINDFORCEDMATE | kEdge, 1, kEdge, kEdge, 0},
};

TEST_P(FFMLevels79Faults, ProbeHeuristicsOfTheGroup)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TGroupProbeRow& row : kGroupProbeRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, 7, step.Level, step.Group);
        t.Root().Heur = row.Heur;
        t.Root().HeurParams = ComputeHeurParams(t.Root());
        t.P.State().KeepKingOnTheEdgeStrict = row.Strict;
        const u32 params = t.Root().HeurParams;
        static u32 sDuring;
        static u8 sStrictDuring;
        sDuring = 0xFFFFFFFFu;
        stubs.Values.Quicker = [](TChessboard& b, int) {
            sDuring = b.Heur;
            sStrictDuring = b.PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict;
            return false;
        };
        EXPECT_FALSE(step.Run(t.Root(), kRootDepth));
        const u32 expected = step.Group == 0 ? 0u : step.Group == 1 ? row.DuringYes : row.DuringPartially;
        EXPECT_EQ(sDuring, expected);
        EXPECT_EQ(sStrictDuring, step.Group == 255 ? row.StrictDuringPartially : row.Strict);
        EXPECT_EQ(t.Root().Heur, row.Heur);
        EXPECT_EQ(t.Root().HeurParams, params);
        EXPECT_EQ(t.P.State().KeepKingOnTheEdgeStrict, row.Strict);
    }
}

// ---------------------------------------------------------------------------------------------------
// Moves log (the logging instances): a mate of the probe and a mate of the level-2 fallback are answered
// without a line of the node; a mate of the node's own move loop is logged.

class FFMLevels79Log : public ::testing::TestWithParam<TDeepStep> {};

int CandidateCalls = 0;

TEST_P(FFMLevels79Log, OnlyTheNodesOwnSearchWritesLines)
{
    const TDeepStep& step = GetParam();
    ASSERT_TRUE(step.Log);
    enum { Probe, Fallback, OwnMove };
    for (const int how : {Probe, Fallback, OwnMove}) {
        SCOPED_TRACE(how == Probe ? "probe mate" : how == Fallback ? "fallback mate" : "mate of the move loop");
        TTestFolder folder;
        const TWorkingFolder in(folder.Path());
        TStubbedCallees stubs;
        TStepProblem t(kQueenCaptureFen, 7, step.Level, step.Group);
        t.P.State().EnableHeurFallback = 1;
        TChessboard& node = PlayLine(t, {"d1d5", "a7a6"});
        OpenMovesLog(t.Root().PlyStack->SearchState);
        ASSERT_NE(t.P.State().MovesLogFile, nullptr);
        std::fflush(t.P.State().MovesLogFile);
        const size_t before = LogLinesIn(folder.Path());
        stubs.Values.Quicker = [how](TChessboard&, int) { return how == Probe; };
        // The fallback's candidates are asked for first: they mate only in the fallback row; the node's own
        // candidate mates in the last row.
        CandidateCalls = 0;
        static int sHow;
        sHow = how;
        static TMove sMove;
        sMove = FindMove(node, "g2g8");
        FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove* list) -> u8 {
            ++CandidateCalls;
            const bool give = (sHow == Fallback && CandidateCalls == 1) || (sHow == OwnMove && CandidateCalls == 2);
            if (!give) return 0;
            list[0] = sMove;
            return 1;
        };
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        EXPECT_TRUE(step.Run(node, kRootDepth - 1));
        EXPECT_EQ(CandidateCalls, how == Probe ? 0 : how == Fallback ? 1 : 2);
        std::fflush(t.P.State().MovesLogFile);
        if (how == OwnMove)
            EXPECT_GT(LogLinesIn(folder.Path()), before);
        else
            EXPECT_EQ(LogLinesIn(folder.Path()), before);
    }
}

const TDeepStep kLoggingSteps[] = {kDeepSteps[3], kDeepSteps[4], kDeepSteps[5], kDeepSteps[9], kDeepSteps[10],
                                   kDeepSteps[11], kDeepSteps[15], kDeepSteps[16], kDeepSteps[17]};
INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels79Log, ::testing::ValuesIn(kLoggingSteps), StepName);

// ---------------------------------------------------------------------------------------------------
// The heuristics fallback of levels 7 to 9: when White's last move took a black queen (deeper than the
// first move, only one that was never a pawn) and the pass allows it, the level-2 step searches the node
// first, with the node's own depth; its mate answers the node without a record of the node's own; its
// no-mate leaves the node to its own candidates. A worker's node, whose moves were handed over, runs it
// again before those moves.

class FFMLevels79HeuristicsFallback : public ::testing::TestWithParam<TDeepStep> {};

struct TFallbackRow {
    const char* Name;
    std::string Fen;
    std::vector<std::string> Line;
    bool Enabled;
    bool RunsFallback;
};

const TFallbackRow kFallbackRows[] = {
    {"queen_taken_four_plies_down", "k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", {"g1h1", "c2c1", "h1c1", "a8b8"}, true, true},
    {"switch_off", "k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", {"g1h1", "c2c1", "h1c1", "a8b8"}, false, false},
    {"promoted_queen_four_plies_down", "k7/8/8/8/8/8/2p5/K5R1 w - - 0 1", {"g1h1", "c2c1q", "h1c1", "a8b8"}, true, false},
    {"queen_taken_by_the_first_move", "k7/8/8/8/8/8/8/K1q3R1 w - - 0 1", {"g1c1", "a8b8"}, true, true},
    {"rook_taken", "k7/8/8/8/8/8/2r5/K5R1 w - - 0 1", {"g1h1", "c2c1", "h1c1", "a8b8"}, true, false},
    {"nothing_taken", "k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", {"g1h1", "c2c4", "h1h2", "a8b8"}, true, false},
};

TEST_P(FFMLevels79HeuristicsFallback, ConditionTable)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const TFallbackRow& row : kFallbackRows) {
        SCOPED_TRACE(row.Name);
        TStubbedCallees stubs;
        TStepProblem t(row.Fen, 5, step.Level, step.Group);
        t.P.State().EnableHeurFallback = row.Enabled ? 1 : 0;
        TChessboard& node = PlayLine(t, row.Line);
        CandidateCalls = 0;
        FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove*) -> u8 { return ++CandidateCalls, 0; };
        EXPECT_FALSE(step.Run(node, (u16)(kRootDepth - row.Line.size() / 2)));
        EXPECT_EQ(CandidateCalls, row.RunsFallback ? 2 : 1);
    }
}

// The fallback's mate: the node answers it at once, stores nothing of its own (the level-2 step stores
// its own proof) and never generates its own candidates; the fallback searches with the node's depth.
TEST_P(FFMLevels79HeuristicsFallback, MateAnswersTheNodeWithTheNodesDepth)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    TStubbedCallees stubs;
    TStepProblem t("k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", kLineMoves, step.Level, step.Group);
    EnableRegister(t.P);
    t.P.State().EnableHeurFallback = 1;
    WithoutSpecialHeuristics(t);
    TChessboard& node = PlayLine(t, {"g1h1", "c2c1", "h1c1", "a8b8"});
    static TMove sMove;
    sMove = FindMove(node, "c1h1");
    CandidateCalls = 0;
    FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove* list) -> u8 {
        list[0] = sMove;
        return ++CandidateCalls, 1;
    };
    ChildDepths.clear();
    FFMStepCallees.SearchChild = [](TChessboard&, u16 depth) {
        ChildDepths.push_back(depth);
        return true;
    };
    TAuditScope audit;
    const u16 depth = 20;
    EXPECT_TRUE(step.Run(node, depth));
    EXPECT_EQ(CandidateCalls, 1) << "the node generated its own candidates after the fallback's mate";
    ASSERT_FALSE(ChildDepths.empty());
    for (const u16 d : ChildDepths) EXPECT_EQ(d, depth - 1);
    int records = 0;
    for (const TAuditEntry& e : audit.Entries) records += e.Kind == FFMProofRecord ? 1 : 0;
    EXPECT_EQ(records, 1) << "one record, the fallback's own";
}

// A worker's node: a copy of the node that handed its moves over, with the same line above it.
TEST_P(FFMLevels79HeuristicsFallback, RunsAgainBeforeHandedOverMoves)
{
    const TDeepStep& step = GetParam();
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "fallback enabled" : "fallback disabled");
        TStubbedCallees stubs;
        TStepProblem t("k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", kLineMoves, step.Level, step.Group);
        t.P.State().EnableHeurFallback = enabled ? 1 : 0;
        WithoutSpecialHeuristics(t);
        TChessboard& node = PlayLine(t, {"g1h1", "c2c1", "h1c1", "a8b8"});
        TMove handed[2] = {FindMove(node, "c1c2"), FindMove(node, "c1h1")};
        TSearchStateData& s = t.P.State();
        s.HandOverMode = 2;
        s.HandedOverCount = 2;
        s.HandedOverMoves = handed;
        CandidateCalls = 0;
        FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove*) -> u8 { return ++CandidateCalls, 0; };
        std::vector<std::string> tried;
        stubs.Values.ChildMated = [&](TChessboard& g) {
            tried.push_back(MoveName(g.Parent->LastMove));
            return false;
        };
        EXPECT_FALSE(step.Run(node, kRootDepth - 2));
        EXPECT_EQ(CandidateCalls, enabled ? 1 : 0) << "the fallback generates, the worker's node takes what it was handed";
        EXPECT_EQ(tried, (std::vector<std::string>{"c1c2", "c1h1"}));
        EXPECT_EQ(s.HandOverMode, 0);
    }
}

// The eighteen steps of levels 7 to 9 (the fallback steps themselves have none).
INSTANTIATE_TEST_SUITE_P(Instances, FFMLevels79HeuristicsFallback, ::testing::ValuesIn(kDeepSteps, kDeepSteps + 18), StepName);

// The level-2 step itself has no fallback: after the same queen capture it generates once.
TEST(FFMLevels79HeuristicsFallback, LevelTwoStepHasNoFallbackOfItsOwn)
{
    TStubbedCallees stubs;
    TStepProblem t("k7/8/8/8/8/8/2q5/K5R1 w - - 0 1", 5, 2, 0);
    t.P.State().EnableHeurFallback = 1;
    TChessboard& node = PlayLine(t, {"g1h1", "c2c1", "h1c1", "a8b8"});
    CandidateCalls = 0;
    FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove*) -> u8 { return ++CandidateCalls, 0; };
    EXPECT_FALSE((FindForcedMateThreadLevel<2, 0, false, true, false, 11>(node, kRootDepth - 2)));
    EXPECT_EQ(CandidateCalls, 1);
}

// ---------------------------------------------------------------------------------------------------
// Candidates after a repetition: a node whose position repeats asks for two levels more, level 8 thus for
// level 10, which gives the level-9 candidates; level 9 searches its own candidates either way. The line:
// White takes a black pawn on the second rank, and the rook and the black king go back, so the node is the
// search root but for that pawn.
const char* const kRepetitionRootFen = "6k1/5ppp/8/8/8/8/4p3/K3R1Q1 w - - 0 1";

std::vector<std::string> Names(const TMove* list, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(MoveName(list[i]));
    return names;
}

std::vector<std::string> PreparedCandidates;

// The candidates a repeated node of the level and group searches (those it hands to the move
// preparation), with the level-8 list of the same node.
template <int Level, int Group>
std::vector<std::string> CandidatesOfRepeatedNode(std::vector<std::string>& level8)
{
    TStubbedCallees stubs;
    FFMStepCallees.GenerateCandidates = nullptr;
    FFMStepCallees.PrepareMoves = [](TChessboard&, u8 count, TMove* list, i32*) {
        PreparedCandidates = Names(list, count);
        return (u8)0;
    };
    TStepProblem t(kRepetitionRootFen, 9, Level, Group);
    t.P.State().RootBoard = &t.Root();
    TChessboard& node = PlayLine(t, {"e1e2", "g8h8", "e2e1", "h8g8"});
    EXPECT_EQ(node.PliesLeft, 13);
    EXPECT_TRUE(IsRepeatedOnPlyStack(node));
    constexpr bool verify = Group == 1;
    TMove list[256];
    level8 = Names(list, GenerateFFMCandidates<8, verify>(node, list, false));
    PreparedCandidates.clear();
    EXPECT_FALSE((FindForcedMateThreadLevel<Level, Group, false, true, false, 11>(node, kRootDepth - 2)));
    return PreparedCandidates;
}

TEST(FFMLevels79Candidates, RepeatedNodeSearchesTheLevelNineCandidates)
{
    std::vector<std::string> level8;
    const std::vector<std::string> atLevel8 = CandidatesOfRepeatedNode<8, 0>(level8);
    const std::vector<std::string> atLevel9 = CandidatesOfRepeatedNode<9, 0>(level8);
    EXPECT_FALSE(atLevel8.empty());
    EXPECT_EQ(atLevel8, atLevel9);
    EXPECT_NE(atLevel8, level8) << "the repeated level-8 node searched the level-8 candidates";
}

// The widened requests of the deep levels all resolve to the level-9 generator.
TEST(FFMLevels79Candidates, RequestsAboveNineGiveTheLevelNineCandidates)
{
    for (const std::string& fen : SeededPositions(9137, 1)) {
        TStepProblem t(fen, 4, 9, 0);
        TMove a[256], b[256];
        for (const u8 level : {9, 10, 11, 12}) {
            const u8 n = SelectFFMCandidateGenerator<false>(t.Root(), level, a, false);
            const u8 m = GenerateFFMCandidates<9, false>(t.Root(), b, false);
            ASSERT_EQ(n, m) << fen << " level " << (int)level;
            for (int i = 0; i < n; ++i) EXPECT_TRUE(SameMove(a[i], b[i])) << fen;
        }
        EXPECT_EQ(SelectFFMCandidateGenerator<false>(t.Root(), 13, a, false), 0);
    }
    for (int level = 7; level <= 9; ++level) {
        EXPECT_EQ(FFMCandidateGenerator(TFFMStepKey{level, 1, false, true, false, 11}).Level, level);
        EXPECT_TRUE(FFMCandidateGenerator(TFFMStepKey{level, 1, false, true, false, 11}).Verify);
        EXPECT_FALSE(FFMCandidateGenerator(TFFMStepKey{level, 255, false, true, false, 11}).Verify);
    }
}

// ---------------------------------------------------------------------------------------------------
// Proof audit: real passes of levels 7 to 9 in every group and of the level-2 fallback steps, with the
// fallback allowed; every true answer and every stored mate is re-proved by the exact search.

using TPassRun = bool (*)(TChessboard&, u16);
struct TAuditConfig {
    int Level;
    int Group;
    TPassRun Run;
};
const TAuditConfig kAuditConfigs[] = {
    {7, 1, &FindForcedMateThreadLevel<7, 1, false, true, false, 11>},   {7, 0, &FindForcedMateThreadLevel<7, 0, false, true, false, 11>},
    {7, 255, &FindForcedMateThreadLevel<7, 255, false, true, false, 11>}, {8, 1, &FindForcedMateThreadLevel<8, 1, false, true, false, 11>},
    {8, 0, &FindForcedMateThreadLevel<8, 0, false, true, false, 11>},   {8, 255, &FindForcedMateThreadLevel<8, 255, false, true, false, 11>},
    {9, 1, &FindForcedMateThreadLevel<9, 1, false, true, false, 11>},   {9, 0, &FindForcedMateThreadLevel<9, 0, false, true, false, 11>},
    {9, 255, &FindForcedMateThreadLevel<9, 255, false, true, false, 11>}, {2, 1, &FindForcedMateThreadLevel<2, 1, false, true, false, 11>},
    {2, 0, &FindForcedMateThreadLevel<2, 0, false, true, false, 11>},   {2, 255, &FindForcedMateThreadLevel<2, 255, false, true, false, 11>},
};

// Two runs of each: with the quicker-mate probe, whose mates answer most small positions at once, and with
// the probe declining (a stub that never finds a mate, which proves nothing), so that the move loops, the
// capture fallback and the level-2 fallback after the queen capture answer and store the mates themselves.
TEST(FFMLevels79ProofAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    // A black queen that White's first move takes, then mates; a rook ending; a queen ending.
    const std::vector<std::string> withoutProbe = {"k7/8/1K6/8/8/8/1q6/1R6 w - - 0 1", "7k/8/6K1/8/8/8/8/R7 w - - 0 1",
                                                   "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1"};
    const std::vector<std::string> withProbe = {kQueenCaptureFen, "8/5P1k/5K2/8/8/8/8/8 w - - 0 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
                                                "k7/8/1K6/8/8/8/1q6/1R6 w - - 0 1"};
    TAuditScope audit;
    int trues = 0;
    int truesOf[std::size(kAuditConfigs)] = {};
    for (const bool probe : {false, true})
        for (const std::string& fen : probe ? withProbe : withoutProbe)
            for (size_t c = 0; c < std::size(kAuditConfigs); ++c) {
                const TAuditConfig& config = kAuditConfigs[c];
                if (!probe) FFMStepCallees.QuickerMate = [](TChessboard&, int) { return false; };
                TStepProblem t(fen, kProblemMoves, config.Level, config.Group);
                EnableRegister(t.P);
                t.P.State().EnableHeurFallback = 1;
                const bool mate = config.Run(t.Root(), kRootDepth);
                FFMStepCallees = TFFMStepCallees{};
                trues += mate ? 1 : 0;
                truesOf[c] += mate ? 1 : 0;
            }
    // Every level and group answers some of these mates itself (with and without the probe): none goes
    // unaudited.
    for (size_t c = 0; c < std::size(kAuditConfigs); ++c)
        EXPECT_GE(truesOf[c], 4) << "level " << kAuditConfigs[c].Level << " group " << kAuditConfigs[c].Group;
    int stored = 0;
    for (const TAuditEntry& e : audit.Entries) stored += e.Kind == FFMProofRecord ? 1 : 0;
    EXPECT_GT(stored, 0);
    ExpectAuditedMatesProved(audit, trues);
}

} // namespace
