// The solving-time budget: a watcher thread beside each engine call that stops the run of a problem once it
// has searched longer than the budget (EngineSettings.SolvingTimeBudgetSeconds; all ones means no budget).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Threads.h"

class TProblemContext;

class TSolvingTimeWatcher {
public:
    // Starts watching the problem's run with the budget in force now; budgetMs all ones watches nothing but
    // the end. `bBudgetHit` is cleared here and set when the watcher stopped the run.
    TSolvingTimeWatcher(TProblemContext& problem, std::atomic<bool>& bBudgetHit);
    TSolvingTimeWatcher(TProblemContext& problem, std::atomic<bool>& bBudgetHit, uint64_t budgetMs, uint32_t sliceMs);
    // Ends the watcher (the run's engine call has returned) and waits for its thread.
    ~TSolvingTimeWatcher();
    TSolvingTimeWatcher(const TSolvingTimeWatcher&) = delete;
    TSolvingTimeWatcher& operator=(const TSolvingTimeWatcher&) = delete;

    void Finish();

private:
    void Watch();

    TProblemContext& m_Problem;
    std::atomic<bool>& m_BudgetHit;
    const uint64_t m_BudgetMs;
    const uint32_t m_SliceMs;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_bDone = false;
    TPlatformThread m_Thread;
};

// The budget in milliseconds from the setting (all ones: none).
uint64_t SolvingTimeBudgetMs();
