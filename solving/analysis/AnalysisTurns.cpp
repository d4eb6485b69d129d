/*
 * Lets one kind of analysis run at a time by testing the other kinds' counts and raising its own
 * under one mutex, so two kinds cannot both pass the test.
 */
#include "solving/analysis/AnalysisTurns.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "solving/state/SolvingRegistry.h"

namespace {

std::mutex TurnLock;
std::condition_variable TurnChanged;

std::atomic<int>& CountOf(TAnalysisKind kind)
{
    switch (kind) {
    case TAnalysisKind::BestDefence: return BlackDefenceAnalysesRunning;
    case TAnalysisKind::Continuation: return WhiteMoveAnalysesRunning;
    default: return MovePresentationsRunning;
    }
}

// Skips its own kind, so two runs of the same kind may overlap.
bool OthersRun(TAnalysisKind kind)
{
    for (TAnalysisKind other : {TAnalysisKind::BestDefence, TAnalysisKind::Continuation, TAnalysisKind::Presentation})
        if (other != kind && CountOf(other).load() != 0) return true;
    return false;
}

}  // namespace

bool EnterAnalysisTurn(TAnalysisKind kind, const std::function<bool()>& cancelled)
{
    std::unique_lock<std::mutex> lock(TurnLock);
    while (OthersRun(kind)) {
        // Runs with TurnLock held, so the callback must not enter or leave a turn; a free turn is
        // granted without asking it.
        if (cancelled && cancelled()) return false;
        // The counts may also be lowered by code that does not notify: the wait wakes now and then to look.
        TurnChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    ++CountOf(kind);
    return true;
}

void LeaveAnalysisTurn(TAnalysisKind kind)
{
    {
        std::lock_guard<std::mutex> lock(TurnLock);
        --CountOf(kind);
    }
    // Waiters of different kinds share this condition, so one wake-up could reach the wrong one.
    TurnChanged.notify_all();
}
