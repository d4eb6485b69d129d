// The solving control without a window: the commands start, pause, resume and stop solve threads, every
// thread ends in one report (also on an engine error), and no second thread ever runs on a problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/control/SolvingControl.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/SolvingClock.h"
#include "solving/progress/StatusText.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/run/HeuristicsPrompt.h"
#include "solving/run/RunProblemSolve.h"
#include "core/SpecialHeuristicNames.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"
#include "temporaryregister/ChessboardRegister.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/TestBoards.h"
#include "tests/support/ThreadWaits.h"

namespace {

// A window of the test: records what the control asked of it.
struct TFakeWindow {
    std::mutex Lock;
    TProblemContext* Current = nullptr;
    TChessboard* Displayed = nullptr;  // null: the start board
    std::vector<TSolveReport> Reports;
    std::vector<std::wstring> Informations;
    std::vector<int> Busy;
    std::vector<bool> Clock;
    bool bQuit = false;
};
TFakeWindow Window;
std::atomic<bool> HoldReports{false};
// A problem whose thread the window asks about while it pumps messages (as a menu refresh does).
std::atomic<int> AskedDuringPump{-1};

TSolvingWindowHooks FakeHooks()
{
    TSolvingWindowHooks hooks;
    hooks.GetCurrentProblem = [] { return Window.Current; };
    hooks.IsShowingStartBoard = [] { return !Window.Displayed || (Window.Current && Window.Displayed == Window.Current->StartBoard); };
    hooks.GetDisplayedBoard = [] { return Window.Displayed ? Window.Displayed : (Window.Current ? Window.Current->StartBoard : nullptr); };
    hooks.PumpMessages = [] {
        // A slow message (longer than the join's own wait) lets the thread end while the window works.
        SleepMilliseconds(AskedDuringPump >= 0 ? 40 : 2);
        if (AskedDuringPump >= 0) (void)IsSolveThreadAlive(AskedDuringPump);
        return !Window.bQuit;
    };
    hooks.SetBusyIndicator = [](int8_t mode) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Busy.push_back(mode);
    };
    hooks.SetClockTimer = [](int32_t, bool bOn) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Clock.push_back(bOn);
    };
    hooks.ShowInformation = [](const std::wstring& text) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Informations.push_back(text);
    };
    hooks.ReportSolveFinished = [](const TSolveReport& report) {
        while (HoldReports) SleepMilliseconds(2);
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Reports.push_back(report);
    };
    return hooks;
}

// Long enough never to end by itself within a test.
constexpr const char* LongFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";
// Nodes the engine may still count after a pause before its next poll holds it: far more than lie between
// two polls, far fewer than a search that was not held counts.
constexpr u64 NodesAfterPause = 100'000;

class SolvingControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Current = nullptr;
        Window.Displayed = nullptr;
        Window.Reports.clear();
        Window.Informations.clear();
        Window.Busy.clear();
        Window.Clock.clear();
        Window.bQuit = false;
        HoldReports = false;
        AskedDuringPump = -1;
        InstallSolvingWindowHooks(FakeHooks());
        m_SavedThreads = EngineSettings.ThreadsPerLevel;
        EngineSettings.ThreadsPerLevel = 1;
    }
    void TearDown() override
    {
        StopAllSolvers();
        EngineSettings.ThreadsPerLevel = m_SavedThreads;
        InstallSolvingWindowHooks(TSolvingWindowHooks{});
    }
    TProblemContext& Show(const char* fen, int n)
    {
        std::string error;
        EXPECT_TRUE(m_Fen.SetUp(fen, n, error)) << error;
        Window.Current = &m_Fen.Problem();
        return m_Fen.Problem();
    }
    static size_t ReportCount()
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        return Window.Reports.size();
    }
    // The waits are for events only: one that never comes leaves the test to the run's time limit.
    static void WaitForReport()
    {
        WaitUntil([] { return ReportCount() != 0; });
    }
    static void WaitForNodes(const TProblemContext& problem)
    {
        WaitUntil([&] { return problem.NodeCounter.load() != 0; });
    }

    TFenProblem m_Fen;
    uint64_t m_SavedThreads = 1;
};

TEST_F(SolvingControlTest, ASolveReportsItsKeyWithTimeAndLeavesTheRegistry)
{
    TProblemContext& problem = Show("5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 2);
    StartSolving(true);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport report = Window.Reports[0];
    EXPECT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_FALSE(report.bStopped);
    EXPECT_TRUE(report.bAllSolutions);
    ASSERT_EQ(report.KeyMoves.size(), 1u);
    EXPECT_EQ(WideToAnsi(report.ResultText).rfind("Nb5:d6 (", 0), 0u) << WideToAnsi(report.ResultText);
    EXPECT_NE(report.ResultText.find(L" sec.)"), std::wstring::npos);
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_EQ(Window.Clock, (std::vector<bool>{true, false}));
    EXPECT_EQ(Window.Busy, (std::vector<int>{1, 0}));
}

// The engine solves direct mates only: a start on another type starts nothing and says why, where a start
// that did nothing would read as a lost click.
TEST_F(SolvingControlTest, AStartOnAnotherProblemTypeSaysWhyNothingStarts)
{
    TProblemContext& problem = Show("5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 2);
    problem.Type = PT_SELFMATE;
    EXPECT_FALSE(StartSolving(false));
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
    ASSERT_EQ(Window.Informations.size(), 1u);
    EXPECT_EQ(Window.Informations[0], L"Only mate problems (type=1) supported currently.");
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SolvingControlTest, AStopEndsALongSolveAndASecondStopDoesNothing)
{
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    StopSolving();
    // The stop waits for the run, pumping the window, and the thread has reported.
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(Window.Reports[0].bStopped);
    EXPECT_FALSE(Window.Reports[0].bError);
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
    EXPECT_FALSE(ProblemsWithStopPending.Contains(problem.Id));
    StopSolving();
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(SolvingControlTest, PauseHoldsTheEngineAndTheClockUntilResume)
{
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    const u64 atPause = problem.NodeCounter.load();
    PauseSolving(false);
    EXPECT_EQ(problem.SolveState.GetState(), SS_PAUSE);
    EXPECT_EQ(problem.SolveState.GetTarget(), SS_ALL_THREADS);
    const auto count = [&] { return problem.NodeCounter.load(); };
    ASSERT_TRUE(WaitUntilCountStandsStill(count, atPause, NodesAfterPause)) << "the engine went on while paused";
    const u64 paused = count();
    PauseSolving(false);  // already paused for all: the clock and the indicator are not counted twice
    ResumeSolving();
    EXPECT_EQ(problem.SolveState.GetState(), SS_RUN);
    WaitUntil([&] { return count() > paused; });
    StopSolving();
    EXPECT_EQ(Window.Busy, (std::vector<int>{1, -1, 2, 0}));
    EXPECT_EQ(Window.Clock, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SolvingControlTest, AStopOfAPausedSolveEndsIt)
{
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    PauseSolving(false);
    StopSolving();
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(Window.Reports[0].bStopped);
    // The pause counted off the indicator once; the stop counted it on again before the run's end.
    EXPECT_EQ(Window.Busy, (std::vector<int>{1, -1, 2, 0}));
}

TEST_F(SolvingControlTest, NoSecondThreadRunsOnAProblem)
{
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    StartSolving(false);
    ASSERT_EQ(Window.Informations.size(), 1u);
    EXPECT_EQ(Window.Informations[0], L"Search for solution of the current problem is pending");
    // A stop whose wait is cut short (the program quits) leaves the thread running: a start is refused.
    // The thread has left the registry but still runs (its report is held): a start is refused silently and
    // does not reset the stop the thread still has to see.
    HoldReports = true;
    Window.bQuit = true;
    StopSolving();
    WaitUntil([&] { return !RequestStopForProblem(problem.Id, false); });
    EXPECT_TRUE(IsSolveThreadAlive(problem.Id));
    StartSolving(false);
    EXPECT_EQ(problem.SolveState.GetState(), SS_STOP);
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
    HoldReports = false;
    StopAllSolvers();
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Window.Informations.size(), 1u);
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

// A run without scheduler levels (a short problem) switches the custom scheduler off for its problem; the next
// solve of a problem long enough for them has it on again, as the option says.
TEST_F(SolvingControlTest, EverySolveStartsWithTheOptionsCustomScheduler)
{
    const TGlobalGuard<std::atomic<bool>> custom(EngineSettings.CustomScheduler, true);
    const struct {
        int n;
        u8 before;
        u8 during;
    } cases[] = {{8, 1, 0}, {10, 0, 1}};
    for (const auto& c : cases) {
        TProblemContext& problem = Show(LongFen, c.n);
        problem.CustomScheduler = c.before;
        StartSolving(false);
        WaitForNodes(problem);
        EXPECT_EQ(problem.CustomScheduler, c.during) << "mate in " << c.n;
        StopSolving();
        StopAllSolvers();
    }
}

// The levels too: those an earlier solve's engine lowered, or those of the options before a change, do not stay.
TEST_F(SolvingControlTest, EverySolveStartsWithTheOptionsMultithreadingLevels)
{
    const TGlobalGuard<std::atomic<uint8_t>> levels(EngineSettings.MultithreadingLevels, 3);
    TProblemContext& problem = Show(LongFen, 8);
    problem.MultithreadingLevels = 1;
    StartSolving(false);
    WaitForNodes(problem);
    EXPECT_EQ(problem.MultithreadingLevels, 3);
    StopSolving();
    StopAllSolvers();
}

// Every problem of the open file is told to stop, also one that a tool on the window's thread marked as being
// solved (it has no thread of the control) and one that is idle.
std::vector<TProblemContext*> OpenProblems;

TEST_F(SolvingControlTest, StopAllSolversStopsEveryProblemOfTheFile)
{
    TFenProblem tool, idle;
    std::string error;
    ASSERT_TRUE(tool.SetUp(LongFen, 3, error)) << error;
    ASSERT_TRUE(idle.SetUp(LongFen, 3, error)) << error;
    tool.Problem().Id = 9001;
    idle.Problem().Id = 9002;
    OpenProblems = {&tool.Problem(), &idle.Problem()};
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.ForEachOpenProblem = [](void (*visit)(TProblemContext&)) {
        for (TProblemContext* problem : OpenProblems) visit(*problem);
    };
    InstallSolvingWindowHooks(hooks);
    for (TProblemContext* problem : OpenProblems) problem->SolveState.BeginSolve();
    MarkProblemSolving(true, tool.Problem().Id);
    StopAllSolvers();
    for (TProblemContext* problem : OpenProblems) {
        EXPECT_EQ(problem->SolveState.GetState(), SS_STOP) << problem->Id;
        EXPECT_EQ(problem->SolveState.GetTarget(), SS_ALL_THREADS) << problem->Id;
    }
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
    InstallSolvingWindowHooks(FakeHooks());
    OpenProblems.clear();
}

// While the main-variant play is on or paused, a pause holds every thread of its solve, also when one thread
// is watched and only it was asked for.
TEST_F(SolvingControlTest, APauseDuringThePlayHoldsEveryThread)
{
    const TGlobalGuard<std::atomic<u16>> watched(ProgressDisplay.WatchedThread, 1);
    const TGlobalGuard<std::atomic<u16>> context(ProgressDisplay.WatchedContext, 7);
    for (const u8 play : {1, 2}) {
        TProblemContext& problem = Show(LongFen, 8);
        StartSolving(false);
        WaitForNodes(problem);
        MainVariantRunState = play;
        PauseSolving(true);
        EXPECT_EQ(MainVariantRunState.load(), 2) << "play " << (int)play;
        EXPECT_EQ(problem.SolveState.GetState(), SS_PAUSE) << "play " << (int)play;
        EXPECT_EQ(problem.SolveState.GetTarget(), SS_ALL_THREADS) << "play " << (int)play;
        StopSolving();
        StopAllSolvers();
        EXPECT_EQ(MainVariantRunState.load(), 0);
    }
}

TEST_F(SolvingControlTest, StopAllSolversEndsEveryThreadBeforeItReturns)
{
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    StopAllSolvers();
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
    ASSERT_EQ(ReportCount(), 1u);
    // Told to leave, the run has not shown that there is no solution: no "Not found" at the program's close.
    EXPECT_TRUE(Window.Reports[0].bStopped);
    EXPECT_TRUE(Window.Reports[0].KeyMoves.empty());
}

// The program log's lines that the engine's threads write, taken instead of the log file.
std::mutex LogLinesLock;
std::vector<std::string> LogLines;
void TakeLogLine(const char* text)
{
    std::lock_guard<std::mutex> guard(LogLinesLock);
    LogLines.push_back(text);
}
size_t CountLogLines(const std::string& part)
{
    std::lock_guard<std::mutex> guard(LogLinesLock);
    return (size_t)std::count_if(LogLines.begin(), LogLines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Every solve that ends writes its program log line from its own thread, whoever then shows its report: a
// stop, the stop of every solve (the program closing, another file), and a solve that finished while its problem
// is shown. A solve whose problem the user left meanwhile gets its completion line from the window instead.
std::atomic<bool> LeaveWhenTheSolveStarts{false};

TEST_F(SolvingControlTest, EveryEndedSolveWritesItsLogLineOnItsThread)
{
    const TProgramLogHook saved = SetProgramLogHook(&TakeLogLine);
    // The user goes to another problem while the solve runs: when its thread starts the busy indicator.
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.SetBusyIndicator = [](int8_t mode) {
        if (mode == 1 && LeaveWhenTheSolveStarts) Window.Current = nullptr;
    };
    InstallSolvingWindowHooks(hooks);
    enum class TEnd { Stop, StopAll, Finished, FinishedAfterTheUserLeft };
    const struct {
        TEnd end;
        const char* fen;
        int moves;
        const char* line;  // empty: the thread writes none
    } cases[] = {
        {TEnd::Stop, LongFen, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR #8: Engine stopped:  ("},
        {TEnd::StopAll, LongFen, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR #8: Engine stopped:  ("},
        {TEnd::Finished, "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 2,
         "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 #2: Engine has completed: Nb5:d6 ("},
        {TEnd::FinishedAfterTheUserLeft, "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 2, ""},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> guard(LogLinesLock);
            LogLines.clear();
        }
        Window.Reports.clear();
        TProblemContext& problem = Show(c.fen, c.moves);
        LeaveWhenTheSolveStarts = c.end == TEnd::FinishedAfterTheUserLeft;
        StartSolving(false);
        if (c.end == TEnd::Stop || c.end == TEnd::StopAll) {
            WaitForNodes(problem);
            if (c.end == TEnd::Stop) StopSolving();
            else StopAllSolvers();
        }
        WaitForReport();
        LeaveWhenTheSolveStarts = false;
        StopAllSolvers();
        const std::string what = "end " + std::to_string((int)c.end);
        ASSERT_EQ(ReportCount(), 1u) << what;
        EXPECT_EQ(Window.Reports[0].bLogLineWritten, *c.line != 0) << what;
        if (*c.line) EXPECT_EQ(CountLogLines(c.line), 1u) << what;
        else EXPECT_EQ(CountLogLines("Engine "), 0u) << what;
    }
    SetProgramLogHook(saved);
    InstallSolvingWindowHooks(FakeHooks());
}

TEST_F(SolvingControlTest, StopAllSolversSurvivesTheWindowAskingAboutThreadsWhileItWaits)
{
    // The thread ends while the join pumps messages, and the window's question forgets it meanwhile.
    TProblemContext& problem = Show(LongFen, 8);
    StartSolving(false);
    WaitForNodes(problem);
    AskedDuringPump = problem.Id;
    HoldReports = true;
    std::thread release([] {
        SleepMilliseconds(50);
        HoldReports = false;
    });
    StopAllSolvers();
    release.join();
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

TEST_F(SolvingControlTest, AnEngineErrorEndsInAnErrorReport)
{
    TProblemContext& problem = Show("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 2);
    // A white queen next to the black king: Black in check with White to move.
    problem.StartBoard->Fields[Sq("g7")] = WQUEEN;
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport& report = Window.Reports[0];
    EXPECT_TRUE(report.bError);
    EXPECT_FALSE(report.ErrorText.empty());
    EXPECT_EQ(Window.Busy, (std::vector<int>{1, 0}));
    EXPECT_EQ(Window.Clock, (std::vector<bool>{true, false}));
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
}

TEST_F(SolvingControlTest, CommandsWithoutASolveDoNothing)
{
    TProblemContext& problem = Show(LongFen, 8);
    PauseSolving(false);
    ResumeSolving();
    SkipCurrentMoveAnalysis(599, 65535, 0);
    StopSolving();
    EXPECT_EQ(problem.SolveState.GetState(), SS_RUN);
    EXPECT_TRUE(Window.Busy.empty());
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace

namespace {

TEST_F(SolvingControlTest, AQuietKeyIsReportedWithItsThreat)
{
    // The key takes the pawn that would promote with check, and threatens mate on the back rank.
    Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport& report = Window.Reports[0];
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_EQ(report.KeyMoves.size(), 1u);
    const std::string text = WideToAnsi(report.ResultText);
    EXPECT_EQ(text.rfind("Rb1:b2 (", 0), 0u) << text;
    EXPECT_NE(text.find(" sec.); threat: Rb2-b8 (#1)"), std::string::npos) << text;
}

// The user leaves the problem as its run ends (when the clock stops): the completion box of a left problem
// names the keys alone, and no threat is searched for it.
TEST_F(SolvingControlTest, AProblemLeftAtTheEndOfItsRunGetsNoThreatSearch)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.SetClockTimer = [](int32_t, bool bOn) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Clock.push_back(bOn);
        if (!bOn) Window.Current = nullptr;
    };
    InstallSolvingWindowHooks(hooks);
    Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport& report = Window.Reports[0];
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_EQ(report.KeyMoves.size(), 1u);
    const std::string text = WideToAnsi(report.ResultText);
    EXPECT_EQ(text.rfind("Rb1:b2 (", 0), 0u) << text;
    EXPECT_EQ(text.find("threat"), std::string::npos) << text;
}

TEST_F(SolvingControlTest, TheKeysThreatListsItsShortestMatesOnly)
{
    // With three moves White threatens the mate in one after the key, and several mates in two besides: the
    // threat is the mate in one alone.
    Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 3);
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport& report = Window.Reports[0];
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_EQ(report.KeyMoves.size(), 1u);
    const std::string text = WideToAnsi(report.ResultText);
    const std::string threat = " sec.); threat: Rb2-b8 (#1)";
    ASSERT_GE(text.size(), threat.size()) << text;
    EXPECT_EQ(text.substr(text.size() - threat.size()), threat) << text;
}

}  // namespace

namespace {

// The analyses of a later position (best defence, continuations) are tested in AnalysisDispatchTest.cpp.

}  // namespace

namespace {

// The regression test drives the window's solves in batch mode: its runs search the mirror-only problems, which
// a solve from the window leaves alone. A problem marked ALLSOLUTIONS is solved for all its solutions from a
// plain start too, and its report says so.
std::atomic<bool> bBatch{false};

TEST_F(SolvingControlTest, TheRunTakesTheBatchModeAndTheProblemsAllSolutionsMark)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.IsBatchMode = [] { return bBatch.load(); };
    InstallSolvingWindowHooks(hooks);
    struct TCase {
        bool bBatch;
        u16 options;
        size_t keys;
        bool bAllSolutions;
    } cases[] = {
        {false, PO_MIRRORONLY, 0, false},
        {true, PO_MIRRORONLY, 1, false},
        {false, 0, 1, false},
        {false, PO_ALLSOLUTIONS, 2, true},
        {true, PO_MIRRORONLY | PO_ALLSOLUTIONS, 2, true},
    };
    for (const TCase& c : cases) {
        bBatch = c.bBatch;
        TProblemContext& problem = Show("6k1/8/6K1/8/8/8/8/R1R5 w - - 0 1", 1);
        problem.OptionFlags = c.options;
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
        }
        ASSERT_TRUE(StartSolving(false));
        WaitForReport();
        StopAllSolvers();
        const TSolveReport report = Window.Reports[0];
        EXPECT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_EQ(report.KeyMoves.size(), c.keys) << "batch " << c.bBatch << ", options " << c.options;
        EXPECT_EQ(report.bAllSolutions, c.bAllSolutions) << "batch " << c.bBatch << ", options " << c.options;
    }
    bBatch = false;
}

std::vector<std::wstring> PostedBoxes;
std::mutex PostedBoxesLock;

// The solve thread readies its problem before the run: a problem marked ALLSOLUTIONS and started for one
// solution is an all-solutions run from its first step, and takes a mailbox of found keys by that mode (here
// it finds all four taken, says so and goes on). A one-solution run asks for none.
TEST_F(SolvingControlTest, AnAllSolutionsMarkTakesTheRunsMailboxOfFoundKeys)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.PostMessageBox = [](const std::wstring& text, const std::wstring&, TMessageBoxKind) {
        std::lock_guard<std::mutex> guard(PostedBoxesLock);
        PostedBoxes.push_back(text);
    };
    InstallSolvingWindowHooks(hooks);
    std::vector<TKeyMoveRing*> taken;
    while (TKeyMoveRing* ring = AcquireKeyMoveRing()) taken.push_back(ring);
    for (const u16 options : {u16{PO_ALLSOLUTIONS}, u16{0}}) {
        {
            std::lock_guard<std::mutex> guard(PostedBoxesLock);
            PostedBoxes.clear();
        }
        TProblemContext& problem = Show("6k1/8/6K1/8/8/8/8/R1R5 w - - 0 1", 1);
        problem.OptionFlags = options;
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
        }
        ASSERT_TRUE(StartSolving(false));
        WaitForReport();
        StopAllSolvers();
        EXPECT_EQ(Window.Reports[0].KeyMoves.size(), options ? 2u : 1u);
        std::lock_guard<std::mutex> guard(PostedBoxesLock);
        const bool bWarned = std::find(PostedBoxes.begin(), PostedBoxes.end(), TooManyProblemsWarning()) != PostedBoxes.end();
        EXPECT_EQ(bWarned, options != 0) << "options " << options;
    }
    for (TKeyMoveRing* ring : taken) ReleaseKeyMoveRing(ring);
}

TEST_F(SolvingControlTest, ASkipInAnAllSolutionsRunKeepsTheStoredResultsInMemoryOnly)
{
    TProblemContext& problem = Show(LongFen, 8);
    ASSERT_NE(problem.SolvedProblemRegister, nullptr);
    EXPECT_EQ(problem.SolvedProblemRegister->bTemporary, 0);
    StartSolving(false);
    WaitForNodes(problem);
    SkipCurrentMoveAnalysis(599, 65535, 0);
    EXPECT_EQ(problem.SolvedProblemRegister->bTemporary, 0) << "a one-solution run stores only a key it proved";
    StopSolving();
    StartSolving(true);
    WaitForNodes(problem);
    SkipCurrentMoveAnalysis(599, 65535, 0);
    EXPECT_EQ(problem.SolvedProblemRegister->bTemporary, 1);
    StopSolving();
}

}  // namespace

namespace {
std::atomic<int> HeuristicsAsked{0};
std::atomic<int> HeuristicsAnswer{1};
}  // namespace

// With PromptHeuristics on the solve thread asks once per solve: OK goes on with the choice and the solve's
// later requests take the remembered one without a dialog; a new solve asks again; Cancel stops the solve.
TEST_F(SolvingControlTest, TheHeuristicsPromptAsksOncePerSolveAndCancelStops)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.AskHeuristics = [](TChessboard& board, u8, const TMove*) {
        ++HeuristicsAsked;
        if (HeuristicsAnswer == 1) board.Heur |= SH_3MOVESTOMATE;
        return HeuristicsAnswer.load();
    };
    InstallSolvingWindowHooks(hooks);
    const bool saved = EngineSettings.PromptHeuristics;
    EngineSettings.PromptHeuristics = true;
    HeuristicsAsked = 0;
    HeuristicsAnswer = 1;
    Show("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3);
    for (int run = 1; run <= 3; ++run) {
        if (run == 3) HeuristicsAnswer = 2;
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
        }
        StartSolving(true);
        WaitForReport();
        StopAllSolvers();
        EXPECT_EQ(HeuristicsAsked.load(), run);
        const TSolveReport report = Window.Reports[0];
        EXPECT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_EQ(report.bStopped, run == 3);
        EXPECT_EQ(report.KeyMoves.empty(), run == 3);
    }
    EngineSettings.PromptHeuristics = saved;
}

// The "not found" message notes what the user switched off in the heuristics dialog: the relaxation of the
// heuristics and the pass without them, as the start board's search state holds them after the run.
TEST_F(SolvingControlTest, ANotFoundReportCarriesThePassesTheUserSwitchedOff)
{
    for (const bool bOff : {false, true}) {
        TSolvingWindowHooks hooks = FakeHooks();
        if (bOff)
            hooks.AskHeuristics = [](TChessboard& board, u8, const TMove*) {
                board.PlyStack->SearchState.Data.bRelaxationEnabled = 0;
                board.PlyStack->SearchState.Data.FinalPassFlag = 0;
                return 1;
            };
        else hooks.AskHeuristics = [](TChessboard&, u8, const TMove*) { return 1; };
        InstallSolvingWindowHooks(hooks);
        const bool saved = EngineSettings.PromptHeuristics;
        EngineSettings.PromptHeuristics = true;
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
        }
        Show("8/8/8/8/8/2k5/7p/R3K3 w - - 0 1", 3);
        StartSolving(false);
        WaitForReport();
        StopAllSolvers();
        EngineSettings.PromptHeuristics = saved;
        const TSolveReport report = Window.Reports[0];
        ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_TRUE(report.KeyMoves.empty());
        EXPECT_EQ(report.bRelaxationOff, bOff);
        EXPECT_EQ(report.bPass2Skipped, bOff);
    }
}

// The user had the pass without heuristics skipped, and the heuristic pass left first moves open: the run is
// not a stopped one, its report is the "not found" box with the note on the skipped pass, and yet nothing is
// stored of it, as nothing was proved (a later run must not read it as "no solution").
TEST_F(SolvingControlTest, ASkippedPassWithoutHeuristicsReportsNotFoundWithItsNoteAndStoresNothing)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.AskHeuristics = [](TChessboard& board, u8, const TMove*) {
        board.Heur |= SH_3MOVESTOMATE;
        board.PlyStack->SearchState.Data.bRelaxationEnabled = 0;
        board.PlyStack->SearchState.Data.FinalPassFlag = 0;
        return 1;
    };
    InstallSolvingWindowHooks(hooks);
    const bool saved = EngineSettings.PromptHeuristics;
    EngineSettings.PromptHeuristics = true;
    // Seven moves: a result of more than 12 plies is one the run would store.
    TProblemContext& problem = Show("8/8/8/8/8/2k5/7p/R3K3 w - - 0 1", 7);
    ASSERT_NE(problem.SolvedProblemRegister, nullptr);
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    EngineSettings.PromptHeuristics = saved;
    const TSolveReport report = Window.Reports[0];
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_TRUE(report.KeyMoves.empty());
    EXPECT_TRUE(report.bPass2Skipped);
    EXPECT_FALSE(report.bStopped) << "a pass skipped on the user's request is no stop";
    const std::wstring box = BuildNotFoundText(7, report.bRelaxationOff, report.bPass2Skipped, false);
    EXPECT_NE(box.find(L"pass without heuristics has been skipped (on user's request)"), std::wstring::npos);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.HasPartialResult, 0) << "an open first move proves no \"no mate\"";
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.HasCompleteResult, 0);
}

// The regression test's runs report their keys and time only: no threat is searched for them.
TEST_F(SolvingControlTest, ARegressionTestRunReportsNoThreat)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.IsBatchMode = [] { return true; };
    InstallSolvingWindowHooks(hooks);
    Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    StartSolving(false);
    WaitForReport();
    StopAllSolvers();
    const TSolveReport& report = Window.Reports[0];
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_EQ(report.KeyMoves.size(), 1u);
    const std::string text = WideToAnsi(report.ResultText);
    EXPECT_EQ(text.rfind("Rb1:b2 (", 0), 0u) << text;
    EXPECT_EQ(text.find("threat"), std::string::npos) << text;
    EXPECT_EQ(report.PlainMovesText, L"Rb1:b2");
}

namespace {
struct TPresented {
    int32_t ProblemId;
    TMove Move;
    u32 DelayMs;
};
std::vector<TPresented> KeysPresented;
std::atomic<bool> PresentBatch{false};
}  // namespace

// A solve that found a key plays it on the board: presented with 800 ms pauses, 100 ms in the regression
// test; a solve that found none presents nothing.
TEST_F(SolvingControlTest, AFinishedSolvePlaysItsFirstKeyOnTheBoard)
{
    const struct { const char* Fen; int Moves; bool bBatch; bool bKey; u32 DelayMs; } cases[] = {
        {"7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2, false, true, 800},
        {"7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2, true, true, 100},
        {"8/8/8/8/8/2k5/7p/R3K3 w - - 0 1", 3, false, false, 0},
    };
    for (const auto& c : cases) {
        TSolvingWindowHooks hooks = FakeHooks();
        PresentBatch = c.bBatch;
        hooks.IsBatchMode = [] { return PresentBatch.load(); };
        hooks.PresentMove = [](const TProblemContext*, int32_t problemId, u32, const TChessboard*, TMove move, u32 delayMs) {
            std::lock_guard<std::mutex> guard(Window.Lock);
            KeysPresented.push_back({problemId, move, delayMs});
            return true;
        };
        InstallSolvingWindowHooks(hooks);
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
            KeysPresented.clear();
        }
        TProblemContext& problem = Show(c.Fen, c.Moves);
        StartSolving(false);
        WaitForReport();
        // The presentation follows the report on the solve's thread: it is there once the thread has ended.
        WaitUntil([&] { return !IsSolveThreadAlive(problem.Id); });
        StopAllSolvers();
        std::lock_guard<std::mutex> guard(Window.Lock);
        ASSERT_EQ(KeysPresented.size(), c.bKey ? 1u : 0u) << c.Fen;
        if (!c.bKey) continue;
        EXPECT_EQ(KeysPresented[0].ProblemId, problem.Id);
        EXPECT_EQ(KeysPresented[0].Move.From, Sq("b1"));
        EXPECT_EQ(KeysPresented[0].Move.To, Sq("b2"));
        EXPECT_EQ(KeysPresented[0].DelayMs, c.DelayMs);
    }
}

// A start given while the last solve still presents its key (it has left the registry) waits for that
// presentation to end and then starts: the click is not lost.
TEST_F(SolvingControlTest, AStartDuringTheKeysPresentationStartsOnceItEnds)
{
    TSolvingWindowHooks hooks = FakeHooks();
    static std::atomic<bool> bPresenting;
    bPresenting = false;
    hooks.PresentMove = [](const TProblemContext*, int32_t, u32, const TChessboard*, TMove, u32) {
        bPresenting = true;
        SleepMilliseconds(300);
        return true;
    };
    InstallSolvingWindowHooks(hooks);
    TProblemContext& problem = Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    StartSolving(false);
    WaitUntil([&] { return bPresenting.load(); });
    ASSERT_TRUE(IsSolveThreadAlive(problem.Id));
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
    EXPECT_TRUE(StartSolving(false));
    WaitUntil([] { return ReportCount() >= 2; });
    StopAllSolvers();
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_TRUE(Window.Informations.empty());
}

namespace {
std::vector<std::wstring> StatusAtPanelPaint;
}  // namespace

// With the option on, a start empties the temporary data of earlier solves first, and the panel is painted
// with the text that says so before the window goes quiet; with it off, or from the button's corner (the
// stored result only), nothing is emptied and nothing painted.
TEST_F(SolvingControlTest, AStartSaysSoWhenItEmptiesTheTemporaryDataFirst)
{
    const struct { bool bOption; bool bCorner; bool bPainted; } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    const bool saved = EngineSettings.ClearRegisterOnStartSolving;
    for (const auto& c : cases) {
        static bool bCorner;
        bCorner = c.bCorner;
        TSolvingWindowHooks hooks = FakeHooks();
        hooks.IsCornerSwitchOn = [] { return bCorner; };
        hooks.PaintProgressPanelNow = [] { StatusAtPanelPaint.push_back(GetStatusText()); };
        InstallSolvingWindowHooks(hooks);
        EngineSettings.ClearRegisterOnStartSolving = c.bOption;
        StatusAtPanelPaint.clear();
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
        }
        Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
        ASSERT_NE(m_Fen.Problem().TemporaryRegister, nullptr);
        StartSolving(false);
        WaitForReport();
        StopAllSolvers();
        ASSERT_EQ(StatusAtPanelPaint.size(), c.bPainted ? 1u : 0u) << c.bOption << c.bCorner;
        if (c.bPainted)
            EXPECT_EQ(StatusAtPanelPaint[0], L"Removing temporary data from memory...\n(the option to clear this data on start solving is on)");
    }
    EngineSettings.ClearRegisterOnStartSolving = saved;
}

// The solving commands pause, resume and stop a presentation of a variant as they do a solve, and start
// nothing while one is paused.
TEST_F(SolvingControlTest, TheSolvingCommandsPauseResumeAndStopAPresentation)
{
    TProblemContext& problem = Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    StopVariantAnimation = false;
    VariantAnimationState = 1;
    PauseSolving(false);
    EXPECT_EQ(VariantAnimationState.load(), 2);
    EXPECT_EQ(problem.SolveState.GetState(), SS_RUN);
    ResumeSolving();
    EXPECT_EQ(VariantAnimationState.load(), 1);
    PauseSolving(false);
    EXPECT_FALSE(StartSolving(false));  // the Start button on a paused presentation resumes it
    EXPECT_EQ(VariantAnimationState.load(), 1);
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    PauseSolving(false);
    SetStatusText(L"Variant shown");
    StopSolving();
    // Woken up to see the stop; the animation's thread sets 0 as it ends.
    EXPECT_TRUE(StopVariantAnimation.load());
    EXPECT_EQ(VariantAnimationState.load(), 1);
    EXPECT_EQ(GetStatusText(), L"");
    EXPECT_EQ(ReportCount(), 0u);
    VariantAnimationState = 0;
    StopVariantAnimation = false;
}

// A stop of the main-variant play clears its status text too.
TEST_F(SolvingControlTest, AStopOfThePlayClearsTheStatusText)
{
    Show("7k/8/6K1/8/8/8/1p6/1R6 w - - 0 1", 2);
    MainVariantRunState = 2;
    SetStatusText(L"Rb1:b2 (0.01 sec.)");
    StopSolving();
    EXPECT_EQ(MainVariantRunState.load(), 0);
    EXPECT_EQ(GetStatusText(), L"");
}

namespace {
std::atomic<int> PromptsShown{0};
std::atomic<int> BusyCountAtPrompt{-1};
std::atomic<int> ClockAtPrompt{-1};
}  // namespace

// The prompt on its own: the choice accepted for one problem is the only one in the process. A later request
// of any problem is answered with it and without the dialog, and it changes only a board of a problem with the
// same start position; a thread that starts forgets it. While the dialog is open the busy indicator counts
// the solve as ended (0, then 1 again) and the clock stands still.
TEST_F(SolvingControlTest, TheAcceptedHeuristicsChoiceIsOneForTheProcess)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.GetBusyIndicatorCount = [] { return 1; };
    hooks.AskHeuristics = [](TChessboard& board, u8, const TMove*) {
        ++PromptsShown;
        ClockAtPrompt = bClockRunning.load();
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            BusyCountAtPrompt = (int)Window.Busy.size();
        }
        board.Heur = SH_3MOVESTOMATE;
        return 1;
    };
    InstallSolvingWindowHooks(hooks);
    PromptsShown = 0;
    const char* fen = "8/8/8/8/R7/2k5/8/4K2R w K - 0 1";
    TFenProblem first, same, other;
    std::string error;
    ASSERT_TRUE(first.SetUp(fen, 3, error)) << error;
    ASSERT_TRUE(same.SetUp(fen, 3, error)) << error;
    ASSERT_TRUE(other.SetUp("8/8/8/8/R7/3k4/8/4K2R w K - 0 1", 3, error)) << error;
    BeginHeuristicsPrompts(first.Problem());
    bClockRunning = 1;
    TChessboard a = *first.Problem().StartBoard;
    a.Heur = 0;
    EXPECT_TRUE(AskHeuristicsForWindow(a, 0, nullptr));
    EXPECT_EQ(PromptsShown.load(), 1);
    EXPECT_EQ(ClockAtPrompt.load(), 0);
    EXPECT_EQ(bClockRunning.load(), 1);
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        EXPECT_EQ(BusyCountAtPrompt.load(), 1);
        EXPECT_EQ(Window.Busy, (std::vector<int>{0, 1}));
        EXPECT_EQ(Window.Clock, (std::vector<bool>{false, true}));
    }
    TChessboard b = *same.Problem().StartBoard, c = *other.Problem().StartBoard;
    b.Heur = c.Heur = SH_KEYLINE;
    EXPECT_TRUE(AskHeuristicsForWindow(b, 0, nullptr));
    EXPECT_TRUE(AskHeuristicsForWindow(c, 0, nullptr));
    EXPECT_EQ(PromptsShown.load(), 1) << "a remembered choice answers every later request";
    EXPECT_EQ(b.Heur, (u32)SH_3MOVESTOMATE) << "the same start position takes the choice";
    EXPECT_EQ(c.Heur, (u32)SH_KEYLINE) << "another start position keeps its own heuristics";
    BeginHeuristicsPrompts(other.Problem());
    EXPECT_TRUE(AskHeuristicsForWindow(c, 0, nullptr));
    EXPECT_EQ(PromptsShown.load(), 2) << "a thread that starts forgets the choice";
    EndHeuristicsPrompts(first.Problem());
    EndHeuristicsPrompts(other.Problem());
    bClockRunning = 0;
}

// How long the user keeps a heuristics dialog open.
constexpr u64 kDialogOpenMs = 200;

// Solves of several problems run at once: the time one problem's dialog stands open is that problem's alone,
// and a thread that starts for another problem does not take it away.
TEST_F(SolvingControlTest, TheHeuristicsDialogsTimeCountsForItsOwnProblemOnly)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.AskHeuristics = [](TChessboard&, u8, const TMove*) {
        SleepMilliseconds((u32)kDialogOpenMs);
        return 1;
    };
    InstallSolvingWindowHooks(hooks);
    TFenProblem first, other;
    std::string error;
    ASSERT_TRUE(first.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, error)) << error;
    ASSERT_TRUE(other.SetUp("8/8/8/8/R7/3k4/8/4K2R w K - 0 1", 3, error)) << error;
    BeginHeuristicsPrompts(first.Problem());
    BeginHeuristicsPrompts(other.Problem());
    TChessboard a = *first.Problem().StartBoard;
    EXPECT_TRUE(AskHeuristicsForWindow(a, 0, nullptr));
    const u64 firstMs = GetHeuristicsDialogTimeMs(first.Problem());
    EXPECT_GE(firstMs, kDialogOpenMs - 10);
    EXPECT_EQ(GetHeuristicsDialogTimeMs(other.Problem()), 0u) << "another problem's dialog counted";
    BeginHeuristicsPrompts(other.Problem());
    EXPECT_EQ(GetHeuristicsDialogTimeMs(first.Problem()), firstMs) << "a thread of another problem zeroed the time";
    EndHeuristicsPrompts(first.Problem());
    EndHeuristicsPrompts(other.Problem());
    EXPECT_EQ(GetHeuristicsDialogTimeMs(first.Problem()), 0u);
}

namespace {
std::mutex PresentedLock;
std::vector<TMove> Presented;
}  // namespace

// A game problem: Solve answers with the program's move, presented on the displayed board, and the problem
// leaves the registry; the status names the move.
TEST_F(SolvingControlTest, AGameProblemIsAnsweredWithTheProgramsMove)
{
    TSolvingWindowHooks hooks = FakeHooks();
    hooks.PresentMove = [](const TProblemContext*, int32_t, u32, const TChessboard*, TMove move, u32) {
        std::lock_guard<std::mutex> guard(PresentedLock);
        Presented.push_back(move);
        return true;
    };
    InstallSolvingWindowHooks(hooks);
    {
        std::lock_guard<std::mutex> guard(PresentedLock);
        Presented.clear();
    }
    TProblemContext& problem = Show("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 3);
    problem.Type = PT_GAME;
    problem.Plies = problem.StipulationPlies = GamePlies;
    problem.StartBoard->PliesLeft = problem.StartBoard->RootPliesLeft = GamePlies;
    StartSolving(false);
    WaitUntil([&] {
        std::lock_guard<std::mutex> guard(PresentedLock);
        return !Presented.empty();
    });
    StopAllSolvers();
    std::lock_guard<std::mutex> guard(PresentedLock);
    ASSERT_EQ(Presented.size(), 1u);
    EXPECT_EQ(MoveName(Presented[0]), "e4d5");
    EXPECT_FALSE(RequestStopForProblem(problem.Id, false));
}

namespace {

// The clock as the threads question found it, and whether the question was asked.
std::atomic<int> ClockRunningAtQuestion{-1};
std::atomic<bool> bThreadsAsked{false};

}  // namespace

// The engine's question for another thread count waits for the user while the solve's clock runs on: nothing
// switches the clock off or on around the question.
TEST_F(SolvingControlTest, TheClockRunsOnWhileTheThreadsQuestionWaits)
{
    TSolvingWindowHooks hooks = FakeHooks();
    ClockRunningAtQuestion = -1;
    bThreadsAsked = false;
    hooks.AskYesNo = [](const std::wstring&) { return true; };
    hooks.AskThreadCount = [](TProblemContext&, int) {
        ClockRunningAtQuestion = bClockRunning.load();
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Clock.push_back(false);  // marks the question among the clock's switches
        }
        bThreadsAsked = true;
        return true;
    };
    InstallSolvingWindowHooks(hooks);
    // As in the run's own test: two threads on a mate in eight make the engine ask at once.
    EngineSettings.ThreadsPerLevel = 2;
    TProblemContext& problem = Show("rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBQKBNR w - - 0 1", 8);
    ASSERT_TRUE(StartSolving(false));
    WaitUntil([] { return bThreadsAsked.load(); });
    ASSERT_TRUE(bThreadsAsked.load()) << "the engine did not ask";
    EXPECT_NE(ClockRunningAtQuestion.load(), 0) << "the clock stood still while the question waited";
    StopSolving();
    (void)problem;
    std::lock_guard<std::mutex> guard(Window.Lock);
    // on (start), the question's mark, ..., off (the end): no switch of the clock right around the question
    ASSERT_GE(Window.Clock.size(), 3u);
    EXPECT_EQ(std::vector<bool>(Window.Clock.begin(), Window.Clock.begin() + 2), (std::vector<bool>{true, false}));
    EXPECT_FALSE(Window.Clock.back());
}
