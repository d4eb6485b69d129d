// The window's stop posted into each phase of a solve: the choice of special heuristics and its trial
// searches, the passes (FindForcedMate on one and on eight threads), the quicker-mate analysis inside the
// search, the best-defence analysis. The stop goes when the phase marker says the phase has started (its k-th
// start), never after a stretch of wall time, so the test meets its phase on a busy machine too.
//
// Each stopped solve must end (a generous watchdog, no timing), report no verdict it did not prove (no
// "no mate", no "undecided"; only keys the problem has), give no first move a false verdict, and leave no
// false fact in the register: every fact it holds is checked by a fresh exact search, and a solve of the same
// problem without the stop, over the register the stopped one left, finds exactly the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/ProbeCopies.h"
#include "solving/analysis/BestDefenceAnalysis.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/PhaseStops.h"
#include "tests/support/RegisterAudit.h"
#include "tests/support/TestBoards.h"

namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";

struct TStopCase {
    const char* Fen;
    int N;
    const char* Keys;  // every key, long algebraic; "-" none
    TSolvePhase Phase;
    int Entry;         // the stop goes at this start of the phase
    int Threads;
    bool FindForcedMate;
    // The register facts re-checked by a fresh search: those of at most this many plies, at most MaxFacts.
    u16 AuditPlies;
    // Whether the problem is solved again without the stop (the start position's mate in eight is not).
    bool Resolve;
    // Heuristics forced for the passes before the last (the choice's own for this problem): an
    // all-solutions solve of a mate in five runs its heuristic passes and relaxes only when they are asked.
    u32 Heuristics = 0;
};

constexpr size_t MaxFacts = 150;

std::string Describe(const TStopCase& c)
{
    return std::string(c.Fen) + " #" + std::to_string(c.N) + ", stop at start " + std::to_string(c.Entry) + " of " +
           SolvePhaseName(c.Phase) + ", " + std::to_string(c.Threads) + " thread(s)" + (c.FindForcedMate ? ", FindForcedMate" : "");
}

TSolveRunOptions OptionsOf(const TStopCase& c)
{
    TSolveRunOptions options;
    options.bAllSolutions = true;
    options.Threads = c.Threads;
    options.ForcedHeuristics = (c.FindForcedMate ? (u32)SH_FINDFORCEDMATE : 0u) | c.Heuristics;
    return options;
}

std::vector<std::string> SortedKeys(const TSolveRunReport& report)
{
    std::vector<std::string> keys;
    for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The facts of the register's own table of at most `plies` plies, at most MaxFacts of them, re-checked.
TRegisterAuditReport AuditSome(const TAggregatedTemporaryChessboardRegister& reg, u16 plies)
{
    std::vector<TRegisterFact> facts = CollectRegisterFacts(reg);
    std::vector<TRegisterFact> chosen;
    for (const TRegisterFact& f : facts) {
        const bool shortMate = f.Counts.MovesMate != 0 && f.Counts.MovesMate <= plies;
        const bool shortNoMate = f.Counts.MovesNoMate != 0 && f.Counts.MovesNoMate <= plies;
        if ((shortMate || shortNoMate) && chosen.size() < MaxFacts) chosen.push_back(f);
    }
    return AuditRegisterFacts(chosen, plies);
}

void ExpectStopLeavesNoFalseVerdict(const TStopCase& c)
{
    SCOPED_TRACE(Describe(c));
    // The second solve reads the register the stopped one left.
    const TClearRegisterOption keepRegister(false);
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
    TProblemContext& problem = fen.Problem();
    const std::vector<std::string> expected = SplitWords(c.Keys);
    const std::set<std::string> keySet(expected.begin(), expected.end());

    TPhaseStop::Arm(problem, c.Phase, c.Entry);
    TVerdictLog::Attach(problem);
    TSolveRunReport stopped;
    const bool ended = RunsWithinWatchdog([&] { stopped = SolveProblemForBench(problem, OptionsOf(c)); });
    TPhaseStop::Disarm(problem);
    problem.FirstMoveVerdictHook = nullptr;
    ASSERT_TRUE(ended) << "the stopped solve did not end";
    ASSERT_TRUE(TPhaseStop::WasPosted()) << "the phase started only " << TPhaseStop::EntriesSeen() << " times";
    EXPECT_TRUE(problem.SolveState.IsStopped());

    // A stop never reads as "no mate" or "undecided"; the keys proved before it are keys.
    EXPECT_TRUE(stopped.Result == "stopped" || stopped.Result == "mate") << stopped.Result << " " << stopped.Error;
    for (const std::string& key : SortedKeys(stopped)) EXPECT_TRUE(keySet.count(key)) << key << " is no key";
    for (const TVerdictLog::TEntry& v : TVerdictLog::Take()) {
        const std::string move = MoveName(v.Move);
        if (v.Result == 1) EXPECT_TRUE(keySet.count(move)) << move << " was called a key";
        if (v.Result == 0) EXPECT_FALSE(keySet.count(move)) << move << " was called refuted";
    }

    if (problem.TemporaryRegister) {
        const TRegisterAuditReport audit = AuditSome(*problem.TemporaryRegister, c.AuditPlies);
        EXPECT_TRUE(audit.Wrong.empty()) << audit.Wrong.size() << " false facts of " << audit.Checked << ":\n" << DescribeFindings(audit);
    }
    if (!c.Resolve) return;
    TSolveRunReport again;
    ASSERT_TRUE(RunsWithinWatchdog([&] { again = SolveProblemForBench(problem, OptionsOf(c)); }, 120)) << "the second solve did not end";
    EXPECT_EQ(again.Result, expected.empty() ? "nomate" : "mate") << again.Error;
    EXPECT_EQ(SortedKeys(again), expected);
}

class StopInPhase : public testing::TestWithParam<TStopCase> {};

TEST_P(StopInPhase, EndsWithoutAFalseVerdictOrFact) { ExpectStopLeavesNoFalseVerdict(GetParam()); }

// The start position's mate in eight (there is none): the choice of heuristics and its trial searches.
INSTANTIATE_TEST_SUITE_P(StartPosition, StopInPhase,
                         testing::Values(TStopCase{StartPosition, 8, "-", TSolvePhase::HeuristicChoice, 1, 1, false, 3, false},
                                         TStopCase{StartPosition, 8, "-", TSolvePhase::TrialSearch, 1, 1, false, 3, false},
                                         TStopCase{StartPosition, 8, "-", TSolvePhase::TrialSearch, 2, 1, false, 3, false},
                                         TStopCase{StartPosition, 8, "-", TSolvePhase::HeuristicChoice, 1, 8, false, 3, false}));

// Mates in four to seven: each phase of the driver, the quicker-mate analysis at its first and at later
// starts deep in the search, and FindForcedMate on one and on eight threads. How often a phase starts on eight
// threads follows the machine's load (the time-dependent relaxation, the jobs the threads take): the later
// FindForcedMate stop comes at a start that a loaded sanitizer run still reaches (83 natively, 29 seen there).
INSTANTIATE_TEST_SUITE_P(
    Phases, StopInPhase,
    testing::Values(TStopCase{"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, "b1b2", TSolvePhase::TrialSearch, 1, 1, false, 5, true},
                    TStopCase{"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, "b1b2", TSolvePhase::TrialSearch, 3, 1, false, 5, true},
                    TStopCase{"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4, "d7d8", TSolvePhase::TrialSearch, 2, 1, false, 5, true},
                    TStopCase{"8/1N6/8/4k1P1/6PR/3K3N/B7/8 w - - 0 1", 5, "a2d5", TSolvePhase::RootAnalysis, 1, 1, false, 5, true},
                    TStopCase{"8/1N6/8/4k1P1/6PR/3K3N/B7/8 w - - 0 1", 5, "a2d5", TSolvePhase::HeuristicPass, 2, 1, false, 5, true,
                              SH_ASSERTBLACKKINGSURROUNDED | SH_3MOVESTOMATE},
                    TStopCase{"8/1N6/8/4k1P1/6PR/3K3N/B7/8 w - - 0 1", 5, "a2d5", TSolvePhase::Relaxation, 2, 1, false, 5, true,
                              SH_ASSERTBLACKKINGSURROUNDED | SH_3MOVESTOMATE},
                    TStopCase{"8/1N6/8/4k1P1/6PR/3K3N/B7/8 w - - 0 1", 5, "a2d5", TSolvePhase::ExactPass, 1, 1, false, 5, true},
                    TStopCase{"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, "e5d3", TSolvePhase::QuickerMate, 1, 1, false, 5, true,
                              SH_DONTLOSEANYFIGURES | SH_3MOVESTOMATE},
                    TStopCase{"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, "e5d3", TSolvePhase::QuickerMate, 300, 1, false, 5, true,
                              SH_DONTLOSEANYFIGURES | SH_3MOVESTOMATE},
                    TStopCase{"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, "e5d3", TSolvePhase::QuickerMate, 8000, 1, false, 5, true,
                              SH_DONTLOSEANYFIGURES | SH_3MOVESTOMATE},
                    TStopCase{"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, "e5d3", TSolvePhase::ForcedMate, 2, 1, true, 5, true},
                    TStopCase{"3k4/3p4/3K4/8/3N1P2/8/1P6/3R4 w - - 0 1", 5, "d4e6", TSolvePhase::ForcedMate, 5, 8, true, 5, true},
                    TStopCase{"3k4/3p4/3K4/8/3N1P2/8/1P6/3R4 w - - 0 1", 5, "d4e6", TSolvePhase::ForcedMate, 12, 8, true, 5, true},
                    TStopCase{"3k4/3p4/3K4/8/3N1P2/8/1P6/3R4 w - - 0 1", 5, "d4e6", TSolvePhase::QuickerMate, 2000, 8, true, 5, true},
                    TStopCase{"8/8/8/4k3/8/8/8/4K2R w - - 0 1", 7, "-", TSolvePhase::ForcedMate, 8, 8, true, 5, false}));

// A choice whose quick-mate gate searched on for minutes after the stop.
INSTANTIATE_TEST_SUITE_P(LongChoice, StopInPhase,
                         testing::Values(TStopCase{"7K/3R2p1/1p2p3/b1kP1p1n/B2p1B2/3P2P1/b1N3n1/r7 w - - 0 1", 13, "-",
                                                   TSolvePhase::HeuristicChoice, 1, 1, false, 3, false}));

// A stop or a skip that meets the search of a key in the exact pass, deep in its quicker-mate analyses: the key
// is never called refuted; after the skip the key, put off behind the next move, is searched again and found.
TEST(StopWhileSearchingAKey, TheKeyIsNeitherRefutedNorLost)
{
    const char* fen = "k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1";
    const TMove key{Sq("e5"), Sq("d3"), 0, 0};
    for (const TPhaseStop::TRequest request : {TPhaseStop::TRequest::Stop, TPhaseStop::TRequest::Skip}) {
        const bool skip = request == TPhaseStop::TRequest::Skip;
        SCOPED_TRACE(skip ? "skip" : "stop");
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(fen, 5, error)) << error;
        TSolveRunOptions options;
        options.bAllSolutions = true;
        options.bNoHeuristics = true;
        TPhaseStop::Arm(problem.Problem(), TSolvePhase::QuickerMate, 20, request, &key);
        TVerdictLog::Attach(problem.Problem());
        TSolveRunReport report;
        ASSERT_TRUE(RunsWithinWatchdog([&] { report = SolveProblemForBench(problem.Problem(), options); }, 120));
        TPhaseStop::Disarm(problem.Problem());
        problem.Problem().FirstMoveVerdictHook = nullptr;
        ASSERT_TRUE(TPhaseStop::WasPosted()) << "the key's search met only " << TPhaseStop::EntriesSeen() << " analyses";
        for (const TVerdictLog::TEntry& v : TVerdictLog::Take())
            if (MoveName(v.Move) == "e5d3") EXPECT_NE(v.Result, 0) << "the key was called refuted";
        if (skip) {
            EXPECT_EQ(report.Result, "mate");
            EXPECT_EQ(SortedKeys(report), std::vector<std::string>{"e5d3"});
        } else {
            EXPECT_EQ(report.Result, "stopped");
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// The best-defence analysis of a later position, Black to move: stopped while its quicker-mate check runs, it
// ends without a verdict it did not prove and stores none; a run without the stop gives the verdict of a run
// that never met one.

struct TDefenceCase {
    const char* Fen;  // Black to move
    int Moves;        // White's moves to mate after Black's
    int Entry;        // the stop goes at this start of the quicker-mate check
};

// White mates within the plies after Black's reply (the exact search, on a copy).
bool IsReplyMated(TChessboard& board, const TMove& reply)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = reply;
    m.SortKey = 0;
    if (child.MakeBlackMoveForGUIVariant(&m) != 1) return false;
    child.RootPliesLeft = child.PliesLeft;
    child.Heur = 0;
    child.HeurParams = 0;
    return FindMate<SM_SOLVE, false>(child, true) == SR_MATE;
}

TBestDefenceOutcome AnalyseUnstopped(const TDefenceCase& c)
{
    TFenProblem fen;
    std::string error;
    EXPECT_TRUE(fen.SetUpBlackToMove(c.Fen, c.Moves, error)) << error;
    SetUpTemporaryRegisterForSolve(fen.Problem());
    fen.Problem().SolveState.BeginSolve();
    return RunBestDefenceAnalysis(fen.Problem(), *fen.Problem().StartBoard, TBestDefenceRequest{true, true, nullptr});
}

class StopInBestDefence : public testing::TestWithParam<TDefenceCase> {};

TEST_P(StopInBestDefence, EndsWithoutAFalseVerdictAndStoresNone)
{
    const TDefenceCase& c = GetParam();
    SCOPED_TRACE(std::string(c.Fen) + " " + std::to_string(c.Moves) + " moves, stop at quicker-mate start " + std::to_string(c.Entry));
    const TBestDefenceOutcome reference = AnalyseUnstopped(c);
    ASSERT_EQ(reference.End, TBestDefenceEnd::Presented) << WideToAnsi(reference.Headline + reference.Message);

    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUpBlackToMove(c.Fen, c.Moves, error)) << error;
    TProblemContext& problem = fen.Problem();
    SetUpTemporaryRegisterForSolve(problem);
    problem.SolveState.BeginSolve();
    TChessboard& board = *problem.StartBoard;
    TPhaseStop::Arm(problem, TSolvePhase::QuickerMate, c.Entry);
    TBestDefenceOutcome stopped;
    const TBestDefenceRequest request{true, true, nullptr};
    ASSERT_TRUE(RunsWithinWatchdog([&] { stopped = RunBestDefenceAnalysis(problem, board, request); })) << "the analysis did not end";
    TPhaseStop::Disarm(problem);
    ASSERT_TRUE(TPhaseStop::WasPosted()) << "the check started only " << TPhaseStop::EntriesSeen() << " times";

    ASSERT_NE(stopped.End, TBestDefenceEnd::Error) << WideToAnsi(stopped.Message);
    if (stopped.End == TBestDefenceEnd::StoppedByUser) {
        EXPECT_EQ(stopped.Verdict, BDV_UNDECIDED);
        EXPECT_TRUE(stopped.Moves.empty());
    } else {
        // A refutation proved before the stop may be shown; nothing else.
        ASSERT_EQ(stopped.End, TBestDefenceEnd::Presented) << WideToAnsi(stopped.Headline);
        EXPECT_TRUE(stopped.bStopped);
        EXPECT_EQ(stopped.Verdict, BDV_REFUTED);
        problem.SolveState.BeginSolve();
        for (const TMove& m : stopped.Moves) EXPECT_FALSE(IsReplyMated(board, m)) << MoveName(m) << " refutes nothing";
    }
    // No verdict of the stopped analysis was kept for the position.
    if (problem.SolvedProblemRegister) {
        u32 value = 0;
        EXPECT_EQ(problem.SolvedProblemRegister->FindDefence(board.PliesLeft, board, &value), 254);
    }

    problem.SolveState.BeginSolve();
    const TBestDefenceOutcome again = RunBestDefenceAnalysis(problem, board, request);
    ASSERT_EQ(again.End, TBestDefenceEnd::Presented) << WideToAnsi(again.Headline + again.Message);
    EXPECT_EQ(again.Verdict, reference.Verdict);
    EXPECT_EQ(WideToAnsi(again.Headline), WideToAnsi(reference.Headline));
}

INSTANTIATE_TEST_SUITE_P(Positions, StopInBestDefence,
                         testing::Values(TDefenceCase{"8/8/8/4k3/8/8/8/4K2R b - - 0 1", 6, 1},
                                         TDefenceCase{"8/8/8/4k3/8/8/8/4K2R b - - 0 1", 6, 20000},
                                         TDefenceCase{"3k4/3p4/3KN3/8/5P2/8/1P6/3R4 b - - 0 1", 4, 500},
                                         TDefenceCase{"3k4/3p4/3K4/8/3N1P2/8/1P6/4R3 b - - 0 1", 4, 300}));

} // namespace

