// The registry of solve threads against problems that go and spin bytes that stay set: a close (StopAllSolvers)
// never touches the problem of a thread that has ended, a problem that is freed takes its threads' entries with
// it (a running thread is stopped and waited for first), and a solve state's spin byte that no holder will ever
// clear is taken over within a bounded time, with a line in the program log, instead of being spun on for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "solving/control/SolvingControl.h"
#include "solving/control/SolvingWindow.h"
#include "tests/support/ThreadWaits.h"

namespace {

std::mutex Lock;
TProblemContext* Current = nullptr;
std::vector<TSolveReport> Reports;
std::vector<std::string> LogLines;

void CaptureLogLine(const char* text)
{
    std::lock_guard<std::mutex> guard(Lock);
    LogLines.emplace_back(text);
}

TSolvingWindowHooks Hooks()
{
    TSolvingWindowHooks hooks;
    hooks.GetCurrentProblem = [] { return Current; };
    hooks.IsShowingStartBoard = [] { return true; };
    hooks.GetDisplayedBoard = [] { return Current ? Current->StartBoard : nullptr; };
    hooks.PumpMessages = [] {
        SleepMilliseconds(2);
        return true;
    };
    hooks.ReportSolveFinished = [](const TSolveReport& report) {
        std::lock_guard<std::mutex> guard(Lock);
        Reports.push_back(report);
    };
    return hooks;
}

size_t ReportCount()
{
    std::lock_guard<std::mutex> guard(Lock);
    return Reports.size();
}

size_t LogLinesWith(const std::string& part)
{
    std::lock_guard<std::mutex> guard(Lock);
    size_t count = 0;
    for (const std::string& line : LogLines) count += line.find(part) != std::string::npos;
    return count;
}

constexpr const char* MateInTwo = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1";
// No castling right withheld from a king and rook at home: the problem needs no earlier boards, which its
// holder would free before the problem.
constexpr const char* LongFen = "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/2R3K1 w - - 0 1";
// Far more than a close waits for a stop that lands (the window's bound is 8 s); a spin for ever never ends.
constexpr uint32_t kCloseBoundMs = 8000;

class SolveRegistryRelease : public testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(Lock);
            Current = nullptr;
            Reports.clear();
            LogLines.clear();
        }
        m_SavedLogHook = SetProgramLogHook(CaptureLogLine);
        InstallSolvingWindowHooks(Hooks());
        m_SavedThreads = EngineSettings.ThreadsPerLevel;
        EngineSettings.ThreadsPerLevel = 1;
    }
    void TearDown() override
    {
        StopAllSolvers();
        Current = nullptr;
        EngineSettings.ThreadsPerLevel = m_SavedThreads;
        InstallSolvingWindowHooks(TSolvingWindowHooks{});
        SetProgramLogHook(m_SavedLogHook);
    }
    // A problem of its own that the test may free, shown as the current one.
    TProblemContext& Show(std::unique_ptr<TFenProblem>& holder, const char* fen, int n)
    {
        holder = std::make_unique<TFenProblem>();
        std::string error;
        EXPECT_TRUE(holder->SetUp(fen, n, error)) << error;
        Current = &holder->Problem();
        return holder->Problem();
    }
    // Starts the solve and waits until its thread has ended, without the registry hearing of it.
    static void SolveToTheEnd()
    {
        ASSERT_TRUE(StartSolving(false));
        WaitUntil([] { return ReportCount() != 0 && CountLiveSolveThreads() == 0; });
    }

    TProgramLogHook m_SavedLogHook = nullptr;
    uint64_t m_SavedThreads = 1;
};

// The state of the close that hung: a solve had ended long before, its entry was never reaped, and the spin byte
// its problem showed was set (the problem was gone and its memory held something else). The close forgets the
// ended thread without touching its problem.
TEST_F(SolveRegistryRelease, TheCloseForgetsAnEndedSolveWithoutTouchingItsProblem)
{
    std::unique_ptr<TFenProblem> holder;
    TProblemContext& problem = Show(holder, MateInTwo, 2);
    SolveToTheEnd();
    problem.SolveState.Spin.store(1);
    const u32 takeOvers = TSolveState::SpinTakeOvers.load();
    const uint64_t start = GetTickCountMs();
    EXPECT_TRUE(StopAllSolvers(kCloseBoundMs));
    EXPECT_LT(GetTickCountMs() - start, (uint64_t)kCloseBoundMs);
    // Not even looked at: no take-over of the byte was needed.
    EXPECT_EQ(TSolveState::SpinTakeOvers.load(), takeOvers);
    EXPECT_EQ(problem.SolveState.GetState(), SS_RUN);
    problem.SolveState.Spin.store(0);
}

// A problem freed after its solve ended (a file opened or reloaded, a new problem dropped) takes its entry with
// it; freed while its thread still runs, the thread is stopped and waited for first. Either way the close that
// follows finds nothing of it.
TEST_F(SolveRegistryRelease, AFreedProblemTakesItsThreadsWithIt)
{
    for (const bool bRunning : {false, true}) {
        SCOPED_TRACE(bRunning ? "freed while its solve runs" : "freed after its solve ended");
        {
            std::lock_guard<std::mutex> guard(Lock);
            Reports.clear();
        }
        std::unique_ptr<TFenProblem> holder;
        TProblemContext& problem = Show(holder, bRunning ? LongFen : MateInTwo, bRunning ? 8 : 2);
        const int32_t id = problem.Id;
        if (bRunning) {
            ASSERT_TRUE(StartSolving(false));
            WaitUntil([&] { return problem.NodeCounter.load() != 0; });
        } else {
            SolveToTheEnd();
        }
        Current = nullptr;
        holder.reset();
        EXPECT_EQ(CountLiveSolveThreads(), 0u);
        EXPECT_FALSE(IsSolveThreadAlive(id));
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_TRUE(StopAllSolvers(kCloseBoundMs));
        EXPECT_TRUE(ProblemsBeingSolved.IsEmpty());
    }
}

// A spin byte set with no holder (nothing but the state's own few-store sections takes it) is taken over after
// a bounded wait, with a log line: on a solve that runs, the close's stop lands and its thread ends.
TEST_F(SolveRegistryRelease, ASpinByteWithNoHolderIsTakenOverAndTheStopLands)
{
    std::unique_ptr<TFenProblem> holder;
    TProblemContext& problem = Show(holder, LongFen, 8);
    ASSERT_TRUE(StartSolving(false));
    WaitUntil([&] { return problem.NodeCounter.load() != 0; });
    const u32 takeOvers = TSolveState::SpinTakeOvers.load();
    problem.SolveState.Spin.store(1);
    const uint64_t start = GetTickCountMs();
    EXPECT_TRUE(StopAllSolvers(kCloseBoundMs));
    EXPECT_LT(GetTickCountMs() - start, (uint64_t)kCloseBoundMs);
    EXPECT_GE(TSolveState::SpinTakeOvers.load(), takeOvers + 1);
    EXPECT_GE(LogLinesWith("taken over"), 1u);
    EXPECT_EQ(CountLiveSolveThreads(), 0u);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(Reports[0].bStopped);
    // The byte went back to free with the holder that took it over.
    EXPECT_EQ(problem.SolveState.Spin.load(), 0);
}

// The state on its own: a set byte costs the caller the bounded wait, not its thread; a byte that is free or
// let go in time is taken without a log line.
TEST(SolveStateSpin, AByteThatStaysSetIsTakenOverAfterTheBound)
{
    TSolveState state;
    const u32 takeOvers = TSolveState::SpinTakeOvers.load();
    state.Spin.store(1);
    const uint64_t start = GetTickCountMs();
    state.StopAllThreads();
    EXPECT_GE(GetTickCountMs() - start, TSolveState::SpinTakeOverMs);
    EXPECT_EQ(TSolveState::SpinTakeOvers.load(), takeOvers + 1);
    EXPECT_TRUE(state.IsStopped());
    EXPECT_EQ(state.Spin.load(), 0);

    state.Spin.store(1);
    std::thread holder([&] {
        SleepMilliseconds(50);
        state.UnlockSpin();
    });
    state.BeginSolve();
    holder.join();
    EXPECT_EQ(TSolveState::SpinTakeOvers.load(), takeOvers + 1);
    EXPECT_EQ(state.GetState(), SS_RUN);
}

// Two presentations that show moves at once (a variant animation's move and a solve's key, say): the board's
// presses stay ignored until the last of them has ended, not only until the first.
TEST(ShownMovePresentation, TheFlagStaysSetUntilTheLastOverlappingPresentationEnds)
{
    ASSERT_FALSE(MovePresentationActive.load());
    auto first = std::make_unique<TShownMovePresentation>();
    EXPECT_TRUE(MovePresentationActive.load());
    {
        const TShownMovePresentation second;
        first.reset();
        EXPECT_TRUE(MovePresentationActive.load()) << "the second presentation still shows its move";
    }
    EXPECT_FALSE(MovePresentationActive.load());
}

}  // namespace
