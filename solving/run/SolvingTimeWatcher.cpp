#include "solving/run/SolvingTimeWatcher.h"

#include <chrono>

#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"

namespace {
constexpr uint64_t kNoBudget = ~0ull;
}

uint64_t SolvingTimeBudgetMs()
{
    const uint32_t seconds = EngineSettings.SolvingTimeBudgetSeconds.load();
    return seconds == 0xFFFFFFFFu ? kNoBudget : (uint64_t)seconds * 1000;
}

TSolvingTimeWatcher::TSolvingTimeWatcher(TProblemContext& problem, std::atomic<bool>& bBudgetHit)
    : TSolvingTimeWatcher(problem, bBudgetHit, SolvingTimeBudgetMs(), 1000)
{
}

TSolvingTimeWatcher::TSolvingTimeWatcher(TProblemContext& problem, std::atomic<bool>& bBudgetHit, uint64_t budgetMs,
                                         uint32_t sliceMs)
    : m_Problem(problem), m_BudgetHit(bBudgetHit), m_BudgetMs(budgetMs), m_SliceMs(sliceMs)
{
    m_BudgetHit = false;
    // Without a thread the run simply has no budget: a watcher may only ever end a run early.
    m_Thread.Start([this] { Watch(); }, 0, TThreadPriority::Normal);
}

TSolvingTimeWatcher::~TSolvingTimeWatcher() { Finish(); }

void TSolvingTimeWatcher::Finish()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_bDone = true;
    }
    m_Wake.notify_all();
    if (m_Thread.IsStarted()) m_Thread.Join();
}

void TSolvingTimeWatcher::Watch()
{
    using TClock = std::chrono::steady_clock;
    const auto start = TClock::now();
    std::unique_lock<std::mutex> lock(m_Lock);
    if (m_BudgetMs == kNoBudget) {
        m_Wake.wait(lock, [this] { return m_bDone; });
        return;
    }
    bool bFullSlice = false;
    while ((uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count() <= m_BudgetMs) {
        if (m_bDone) return;
        // A wait cut short by the run's end must not count as the budget running out.
        bFullSlice = !m_Wake.wait_for(lock, std::chrono::milliseconds(m_SliceMs), [this] { return m_bDone; });
        if (!bFullSlice) return;
    }
    if (!bFullSlice || m_bDone) return;
    m_BudgetHit = true;
    // The stop for every thread is written under the spin byte, as every other change of the state: written
    // beside it, the stop could land between another writer's state and its target (a pause of one thread,
    // say), and the pair left behind would be a stop of that one thread, with the others searching on past
    // the budget.
    m_Problem.SolveState.StopAllThreads();
}
