// The solving control with a later position of the game shown, without a window: Black to move starts the
// best-defence analysis, White to move the continuation analysis; their moves are played on the shown board by
// the window's presentation from the analysis thread, never by the analysis itself; and the main-variant play
// hands each next start to the GUI thread once the thread before has ended. The moves are checked against the
// engine's exact search.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/BoardQueries.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"
#include "solving/analysis/BestDefenceAnalysis.h"
#include "solving/control/SolvingControl.h"
#include "solving/control/SolvingWindow.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/TestBoards.h"
#include "tests/support/ThreadWaits.h"

namespace {

struct TPresented {
    TMove Move{};
    std::thread::id Thread;
};

// A window of the test. The test's own thread stands for the GUI thread: it runs the posted tasks.
struct TFakeWindow {
    std::mutex Lock;
    TProblemContext* Current = nullptr;
    TChessboard* Displayed = nullptr;
    std::vector<TSolveReport> Reports;
    std::vector<std::wstring> Boxes;
    std::vector<TPresented> Presented;
    std::deque<std::function<void()>> Tasks;
    // Set: every repaint on the GUI thread waits until the running thread has ended and asked for the next
    // start, as a GUI thread that loses the processor right after a start would see it.
    bool bHoldGuiAfterStart = false;
    // Set: the repaint on the GUI thread right after a start waits until the thread has reported, as a GUI
    // thread that loses the processor there finds it.
    bool bHoldGuiUntilReported = false;
    std::thread::id GuiThread;
    // Set: the analysis thread, once its problem has left the registry and before its move is shown, waits at
    // its next look at the current problem until bReleaseGap is set; bHeldInGap says it waits there.
    std::atomic<bool> bHoldInReportGap{false};
    std::atomic<bool> bHeldInGap{false};
    std::atomic<bool> bReleaseGap{false};
};
TFakeWindow Window;

void HoldInReportGap()
{
    if (!Window.bHoldInReportGap || std::this_thread::get_id() == Window.GuiThread || !ProblemsBeingSolved.IsEmpty()) return;
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        if (!Window.Presented.empty()) return;
    }
    Window.bHeldInGap = true;
    WaitUntil([] { return Window.bReleaseGap.load(); });
}

void HoldGuiUntilReported()
{
    if (!Window.bHoldGuiUntilReported || std::this_thread::get_id() != Window.GuiThread) return;
    WaitUntil([] {
        std::lock_guard<std::mutex> guard(Window.Lock);
        return !Window.Reports.empty();
    });
}

void HoldGuiUntilThreadHandsOver()
{
    if (!Window.bHoldGuiAfterStart || std::this_thread::get_id() != Window.GuiThread || ProblemsBeingSolved.IsEmpty()) return;
    WaitUntil([] {
        std::lock_guard<std::mutex> guard(Window.Lock);
        return ProblemsBeingSolved.IsEmpty() && !Window.Tasks.empty();
    });
}

TChessboard* PlayOnChild(TChessboard& board, const TMove& move)
{
    TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
    *child = board;
    child->Parent = &board;
    TMove made{move.From, move.To, move.Promotion, 0};
    const bool bMade = board.IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&made) : child->MakeBlackMoveForGUI(&made) == 1;
    return bMade ? child : nullptr;
}

TSolvingWindowHooks FakeHooks()
{
    TSolvingWindowHooks hooks;
    hooks.GetCurrentProblem = [] {
        HoldInReportGap();
        return Window.Current;
    };
    hooks.IsShowingStartBoard = [] { return Window.Current && Window.Displayed == Window.Current->StartBoard; };
    hooks.GetDisplayedBoard = [] { return Window.Displayed; };
    hooks.Repaint = [] {
        HoldGuiUntilReported();
        HoldGuiUntilThreadHandsOver();
    };
    hooks.PumpMessages = [] {
        SleepMilliseconds(2);
        return true;
    };
    hooks.ReportSolveFinished = [](const TSolveReport& report) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Reports.push_back(report);
    };
    hooks.IsBatchMode = [] { return true; };
    hooks.PostToGuiThread = [](std::function<void()> task) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Tasks.push_back(std::move(task));
        return true;
    };
    hooks.PostMessageBox = [](const std::wstring& text, const std::wstring&, TMessageBoxKind) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        Window.Boxes.push_back(text);
    };
    hooks.PresentMove = [](const TProblemContext* problem, int32_t, u32, const TChessboard* board, TMove move, u32) {
        std::lock_guard<std::mutex> guard(Window.Lock);
        if (problem != Window.Current || board != Window.Displayed) return false;
        TChessboard* child = PlayOnChild(*Window.Displayed, move);
        if (!child) return false;
        Window.Displayed = child;
        Window.Presented.push_back({move, std::this_thread::get_id()});
        return true;
    };
    return hooks;
}

// The exact search: White to move in the placement mates in n moves.
bool WhiteMatesIn(const TChessboard& board, int n)
{
    char placement[128] = {};
    board.WriteFENChars(placement, true, 1);
    TFenProblem problem;
    std::string error;
    EXPECT_TRUE(problem.SetUp(std::string(placement) + " w - - 0 1", n, error)) << error;
    SetUpTemporaryRegisterForSolve(problem.Problem());
    TSolveRunOptions options;
    options.bSafeMode = true;
    options.bNoHeuristics = true;
    return SolveProblemForBench(problem.Problem(), options).Result == "mate";
}

// White's shortest mate in moves after the Black move (0: none within n).
int ShortestMateAfter(TChessboard& board, const TMove& move, int n)
{
    TChessboard copy = board;
    TChessboard child = copy;
    child.Parent = &copy;
    TMove made = move;
    if (child.MakeBlackMoveForGUI(&made) != 1) return -1;
    for (int moves = 1; moves <= n; ++moves)
        if (WhiteMatesIn(child, moves)) return moves;
    return 0;
}

class AnalysisDispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Current = nullptr;
            Window.Displayed = nullptr;
            Window.Reports.clear();
            Window.Boxes.clear();
            Window.Presented.clear();
            Window.Tasks.clear();
            Window.bHoldGuiAfterStart = false;
            Window.bHoldGuiUntilReported = false;
            Window.GuiThread = std::this_thread::get_id();
        }
        Window.bHoldInReportGap = false;
        Window.bHeldInGap = false;
        Window.bReleaseGap = false;
        MainVariantRunState = 0;
        InstallSolvingWindowHooks(FakeHooks());
        m_SavedThreads = EngineSettings.ThreadsPerLevel;
        EngineSettings.ThreadsPerLevel = 1;
    }
    void TearDown() override
    {
        MainVariantRunState = 0;
        StopAllSolvers();
        EngineSettings.ThreadsPerLevel = m_SavedThreads;
        InstallSolvingWindowHooks(TSolvingWindowHooks{});
    }
    TProblemContext& Show(const char* fen, int n)
    {
        std::string error;
        EXPECT_TRUE(m_Fen.SetUp(fen, n, error)) << error;
        Window.Current = &m_Fen.Problem();
        Window.Displayed = m_Fen.Problem().StartBoard;
        return m_Fen.Problem();
    }
    TChessboard* Play(const char* from, const char* to)
    {
        TChessboard* child = PlayOnChild(*Window.Displayed, TMove{Sq(from), Sq(to), 0, 0});
        EXPECT_NE(child, nullptr) << from << "-" << to;
        if (child) Window.Displayed = child;
        return child;
    }
    // The GUI thread's part: runs the posted tasks until the problem's threads have ended and nothing is left.
    void RunGuiUntilIdle(int32_t problemId)
    {
        RunGuiUntil([problemId] {
            if (IsSolveThreadAlive(problemId)) return false;
            std::lock_guard<std::mutex> guard(Window.Lock);
            return Window.Tasks.empty();
        });
    }
    // Runs the posted tasks until, with none waiting, done() holds.
    template <class TDone>
    void RunGuiUntil(TDone done)
    {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> guard(Window.Lock);
                if (!Window.Tasks.empty()) {
                    task = std::move(Window.Tasks.front());
                    Window.Tasks.pop_front();
                }
            }
            if (task) {
                task();
                continue;
            }
            if (done()) return;
            SleepMilliseconds(1);
        }
    }
    TSolveReport OnlyReport()
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        EXPECT_EQ(Window.Reports.size(), 1u);
        return Window.Reports.empty() ? TSolveReport{} : Window.Reports.back();
    }

    TFenProblem m_Fen;
    uint64_t m_SavedThreads = 1;
};

// White: Ke1, Ra4, Rh1; Black: Kc3. Mate in three with the key Rh1-h3.
constexpr const char* TwoRooks = "8/8/8/8/R7/2k5/8/4K2R w - - 0 1";

TEST_F(AnalysisDispatchTest, BlackToMoveGetsALongestDefencePlayedFromTheAnalysisThread)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    TChessboard* keyed = Play("h1", "h3");
    ASSERT_NE(keyed, nullptr);
    // The analysis has ended before the start returns, as a short one may: the start's own answer says it began.
    Window.bHoldGuiUntilReported = true;
    EXPECT_TRUE(StartSolving(false));
    RunGuiUntilIdle(problem.Id);
    const TSolveReport report = OnlyReport();
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_EQ(report.Kind, TSolveReportKind::BestDefence);
    EXPECT_EQ(report.LaterPlies, 4);
    EXPECT_EQ(report.LaterPlacement, "8/8/8/8/R7/2k4R/8/4K3");
    EXPECT_NE(WideToAnsi(report.ResultText).find("Not found any defence against mate"), std::string::npos) << WideToAnsi(report.ResultText);
    ASSERT_FALSE(report.KeyMoves.empty());
    // Black's replies are the king's steps to b2 and c2; the defence named holds out as long as the longest.
    int longest = 0;
    for (const char* to : {"b2", "c2"}) longest = std::max(longest, ShortestMateAfter(*keyed, TMove{Sq("c3"), Sq(to), 0, 0}, 2));
    EXPECT_EQ(longest, 2);
    EXPECT_EQ(ShortestMateAfter(*keyed, report.KeyMoves[0], 2), longest) << MoveName(report.KeyMoves[0]);
    // The window played it, asked from the analysis thread; nothing else was shown.
    ASSERT_EQ(Window.Presented.size(), 1u);
    EXPECT_EQ(Window.Presented[0].Move.From, report.KeyMoves[0].From);
    EXPECT_EQ(Window.Presented[0].Move.To, report.KeyMoves[0].To);
    EXPECT_NE(Window.Presented[0].Thread, std::this_thread::get_id());
    EXPECT_EQ(Window.Displayed->Parent, keyed);
    EXPECT_TRUE(Window.Boxes.empty());
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

TEST_F(AnalysisDispatchTest, ARefutedTryNamesRefutationsThatLeaveNoMate)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    TChessboard* tried = Play("a4", "a8");
    ASSERT_NE(tried, nullptr);
    StartSolving(false);
    RunGuiUntilIdle(problem.Id);
    const TSolveReport report = OnlyReport();
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_NE(WideToAnsi(report.ResultText).find("refuted with: "), std::string::npos) << WideToAnsi(report.ResultText);
    ASSERT_FALSE(report.KeyMoves.empty());
    for (const TMove& move : report.KeyMoves) EXPECT_EQ(ShortestMateAfter(*tried, move, 2), 0) << MoveName(move);
    ASSERT_EQ(Window.Presented.size(), 1u);
    EXPECT_EQ(Window.Presented[0].Move.To, report.KeyMoves[0].To);
}

TEST_F(AnalysisDispatchTest, WhiteToMoveListsEveryContinuationOfTheExactSearch)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    ASSERT_NE(Play("h1", "h3"), nullptr);
    TChessboard* afterBlack = Play("c3", "c2");
    ASSERT_NE(afterBlack, nullptr);
    StartSolving(true);
    RunGuiUntilIdle(problem.Id);
    const TSolveReport report = OnlyReport();
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_EQ(report.Kind, TSolveReportKind::Continuation);
    EXPECT_EQ(report.LaterPlies, 3);
    EXPECT_EQ(report.LaterPlacement, "8/8/8/8/R7/7R/2k5/4K3");
    TFenProblem own;
    std::string error;
    ASSERT_TRUE(own.SetUp("8/8/8/8/R7/7R/2k5/4K3 w - - 0 1", 2, error)) << error;
    std::vector<std::string> expected, found;
    TKeyMoveList keys;
    own.Problem().SolvingMode = SMF_ALLSOLUTIONS;
    own.Problem().SolveState.BeginSolve();
    SolveProblem<false>(own.Problem().StartBoard, 3, &keys, false, false, true, false, true);
    for (const TMove& m : keys.Moves) expected.push_back(MoveName(m));
    for (const TMove& m : report.KeyMoves) found.push_back(MoveName(m));
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(found, expected);
    // The quickest one is played on the shown board; the start position stays as it was.
    ASSERT_EQ(Window.Presented.size(), 1u);
    EXPECT_EQ(Window.Displayed->Parent, afterBlack);
    EXPECT_EQ(problem.StartBoard->Fields[Sq("h1")], WROOK);
}

// A continuation analysis sets the one-solution or the all-continuations bit of the solving mode and clears the
// other; the bit of a forced thread count stays as the last solve left it.
TEST_F(AnalysisDispatchTest, TheContinuationAnalysisSetsOnlyItsSolutionsBits)
{
    const struct {
        u8 before;
        bool bAll;
        u8 after;
    } cases[] = {{SMF_ALLSOLUTIONS | SMF_MULTITHREADED, false, SMF_SINGLESOLUTION | SMF_MULTITHREADED},
                 {SMF_SINGLESOLUTION | SMF_MULTITHREADED, true, SMF_ALLSOLUTIONS | SMF_MULTITHREADED},
                 {SMF_ALLSOLUTIONS, false, SMF_SINGLESOLUTION},
                 {SMF_SINGLESOLUTION, true, SMF_ALLSOLUTIONS}};
    for (const auto& c : cases) {
        TProblemContext& problem = Show(TwoRooks, 3);
        ASSERT_NE(Play("h1", "h3"), nullptr);
        ASSERT_NE(Play("c3", "c2"), nullptr);
        problem.SolvingMode = c.before;
        ASSERT_TRUE(StartSolving(c.bAll));
        EXPECT_EQ(problem.SolvingMode, c.after) << (int)c.before << (c.bAll ? " all" : " one");
        RunGuiUntilIdle(problem.Id);
        {
            std::lock_guard<std::mutex> guard(Window.Lock);
            Window.Reports.clear();
            Window.Presented.clear();
            Window.Boxes.clear();
        }
    }
}

TEST_F(AnalysisDispatchTest, AnAnalysisWithNothingLeftToPlayStartsNothing)
{
    TProblemContext& problem = Show("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 1);
    ASSERT_NE(Play("a1", "a8"), nullptr);
    ASSERT_EQ(Window.Displayed->PliesLeft, 0);
    StartSolving(false);
    EXPECT_FALSE(IsSolveThreadAlive(problem.Id));
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
    EXPECT_TRUE(Window.Reports.empty());
}

// An analysis leaves its count and the registry before its report presents its move: held in that gap, every
// count reads idle, yet the work has not settled until the thread that presents the move has ended. A check
// that compares the board's last move (the regression test's) waits for the settling. Black to move: the best
// defence; White to move: the continuation.
class ReportGapTest : public AnalysisDispatchTest, public testing::WithParamInterface<bool> {};

TEST_P(ReportGapTest, TheWorkSettlesOnlyOnceTheMoveIsShown)
{
    const bool bWhiteToMove = GetParam();
    TProblemContext& problem = Show(TwoRooks, 3);
    ASSERT_NE(Play("h1", "h3"), nullptr);
    if (bWhiteToMove) ASSERT_NE(Play("c3", "c2"), nullptr);
    const TChessboard* analysed = Window.Displayed;
    Window.bHoldInReportGap = true;
    ASSERT_TRUE(StartSolving(true));
    RunGuiUntil([] { return Window.bHeldInGap.load(); });
    EXPECT_FALSE(SolveRunning.load());
    EXPECT_EQ(WhiteMoveAnalysesRunning.load() + BlackDefenceAnalysesRunning.load() + MovePresentationsRunning.load(), 0);
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
    EXPECT_FALSE(IsSolvingSettled(problem.Id)) << "settled before the move was shown";
    {
        std::lock_guard<std::mutex> guard(Window.Lock);
        EXPECT_TRUE(Window.Presented.empty());
        EXPECT_EQ(Window.Displayed, analysed);
    }
    Window.bReleaseGap = true;
    RunGuiUntil([&problem] { return IsSolvingSettled(problem.Id); });
    std::lock_guard<std::mutex> guard(Window.Lock);
    ASSERT_EQ(Window.Presented.size(), 1u);
    EXPECT_EQ(Window.Displayed->Parent, analysed);
    EXPECT_EQ(Window.Reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AnalysisDispatchTest, ReportGapTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Continuation" : "BestDefence"; });

// The main-variant play of TwoRooks to the mate; with bHoldGui each next start is made by a GUI thread that
// looks again only after the thread it started has ended and asked for its own successor.
class MainVariantPlayTest : public AnalysisDispatchTest, public testing::WithParamInterface<bool> {};

TEST_P(MainVariantPlayTest, TheMainVariantIsPlayedToTheMateOneThreadAfterTheOther)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    Window.bHoldGuiAfterStart = GetParam();
    MainVariantRunState = 1;
    StartSolving(false);
    RunGuiUntilIdle(problem.Id);
    EXPECT_EQ(MainVariantRunState.load(), 0) << "the play ends with the game";
    // The solve, best defence, continuation, best defence, continuation: one report and one move each.
    ASSERT_EQ(Window.Reports.size(), 5u);
    EXPECT_EQ(Window.Reports[0].Kind, TSolveReportKind::Solve);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_FALSE(Window.Reports[i].bError) << WideToAnsi(Window.Reports[i].ErrorText);
        EXPECT_EQ(Window.Reports[i].Kind, i % 2 ? TSolveReportKind::BestDefence : TSolveReportKind::Continuation);
    }
    ASSERT_EQ(Window.Presented.size(), 5u);
    EXPECT_EQ(MoveName(Window.Presented[0].Move), MoveName(TMove{Sq("h1"), Sq("h3"), 0, 0}));
    for (const TPresented& presented : Window.Presented) EXPECT_NE(presented.Thread, std::this_thread::get_id());
    // The last move mated: Black is in check with no plies left.
    const TChessboard& end = *Window.Displayed;
    EXPECT_EQ(end.PliesLeft, 0);
    EXPECT_TRUE(IsFieldAttackedByWhite(end, end.BlackKingFile, end.BlackKingRank));
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AnalysisDispatchTest, MainVariantPlayTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "GuiLate" : "GuiPrompt"; });

// A best-defence analysis that ends without a move to play ends the main-variant play too: here the shown
// position repeats one of the game before the analysis.
TEST_F(AnalysisDispatchTest, AnAnalysisWithoutAMoveEndsTheMainVariantPlay)
{
    TProblemContext& problem = Show(TwoRooks, 4);
    for (const auto& [from, to] : {std::pair{"a4", "a5"}, {"c3", "c2"}, {"a5", "a4"}, {"c2", "c3"}, {"a4", "a5"}})
        ASSERT_NE(Play(from, to), nullptr);
    MainVariantRunState = 1;
    ASSERT_TRUE(StartSolving(false));
    RunGuiUntilIdle(problem.Id);
    EXPECT_EQ(MainVariantRunState.load(), 0);
    EXPECT_TRUE(Window.Presented.empty());
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0], PositionRepetitionBeforeAnalysisText());
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

// A continuation analysis that finds no mate ends the main-variant play too: its message is shown, and the mode
// goes off, so that the window no longer refuses board commands for a play that has ended.
TEST_F(AnalysisDispatchTest, AContinuationAnalysisWithoutAMateEndsTheMainVariantPlay)
{
    TProblemContext& problem = Show(TwoRooks, 2);
    // A king move instead of the key: one ply is left, and no rook mates at once.
    ASSERT_NE(Play("e1", "e2"), nullptr);
    ASSERT_NE(Play("c3", "b3"), nullptr);
    MainVariantRunState = 1;
    ASSERT_TRUE(StartSolving(false));
    RunGuiUntilIdle(problem.Id);
    EXPECT_EQ(MainVariantRunState.load(), 0);
    EXPECT_TRUE(Window.Presented.empty());
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].rfind(L"No solution found", 0), 0u) << WideToAnsi(Window.Boxes[0]);
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

TEST_F(AnalysisDispatchTest, AStopEndsTheMainVariantPlay)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    MainVariantRunState = 1;
    StartSolving(false);
    StopSolving();
    RunGuiUntilIdle(problem.Id);
    EXPECT_EQ(MainVariantRunState.load(), 0);
    EXPECT_LE(Window.Reports.size(), 1u) << "no analysis follows the stopped solve";
    EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
}

}  // namespace

namespace {

// A line analysed to the mate stays a line of the game: every board of it keeps the plies at the root of the
// start position, so that the moves list counts its moves from the start and Move back takes back one ply.
// The continuation analysis searches from its board as its own root only while it runs.
TEST_F(AnalysisDispatchTest, AnAnalysedLineKeepsTheGamesRootOnEveryBoard)
{
    TProblemContext& problem = Show(TwoRooks, 3);
    const u16 rootPlies = problem.StartBoard->RootPliesLeft;
    MainVariantRunState = 1;
    StartSolving(false);
    RunGuiUntilIdle(problem.Id);
    ASSERT_EQ(Window.Presented.size(), 5u);
    int boards = 0;
    for (const TChessboard* board = Window.Displayed; board && board != problem.StartBoard; board = board->Parent) {
        ++boards;
        EXPECT_EQ(board->RootPliesLeft, rootPlies) << "board " << boards << " from the end";
        EXPECT_EQ(board->RootPliesLeft - board->PliesLeft, 6 - boards) << "board " << boards << " from the end";
    }
    EXPECT_EQ(boards, 5);
}

}  // namespace
