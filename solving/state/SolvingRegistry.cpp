/*
 * Keeps the process-wide record of which problems are being solved, which of them have a stop
 * pending, and whether a move presentation is showing. Each set guards its own reads and writes
 * with a spin lock, while the registry lock makes steps that touch both sets, or check one before
 * changing the other, act as one. Marking and unmarking a problem end with a call to the
 * registered hook.
 */
#include "solving/state/SolvingRegistry.h"

#include <mutex>

TProblemNumberSet ProblemsBeingSolved;
TProblemNumberSet ProblemsWithStopPending;
std::atomic<uint8_t> CurrentProblemBeingSolvedFlag{0};

std::atomic<bool> SolveRunning{false};
std::atomic<int> WhiteMoveAnalysesRunning{0};
std::atomic<int> BlackDefenceAnalysesRunning{0};
std::atomic<int> MovePresentationsRunning{0};
std::atomic<bool> MovePresentationActive{false};

namespace {

// Orders changes of the two sets: a stop request is only recorded for a problem that is still being solved.
TPlatformLock& RegistryLock()
{
    static TPlatformLock lock(4000);
    return lock;
}

std::atomic<TSolvingRegistryChangedHook> RegistryChangedHook{nullptr};
std::atomic<TCurrentProblemIdQuery> CurrentProblemIdQuery{nullptr};

// The presentations showing a move now; the flag is set while there is one.
std::mutex ShownPresentationsLock;
int ShownPresentations = 0;

}  // namespace

// The flag changes under the same lock as the count, so a presentation that ends cannot clear it
// after another has begun. With two overlapping, the first to end takes the count from 2 to 1 and
// the flag stays set.
TShownMovePresentation::TShownMovePresentation()
{
    std::lock_guard<std::mutex> guard(ShownPresentationsLock);
    ++ShownPresentations;
    MovePresentationActive = true;
}

TShownMovePresentation::~TShownMovePresentation()
{
    std::lock_guard<std::mutex> guard(ShownPresentationsLock);
    if (--ShownPresentations == 0) MovePresentationActive = false;
}

bool TProblemNumberSet::Contains(int problemId) const
{
    TSharedSpinLockGuard guard(Lock);
    return Ids.count(problemId) != 0;
}

bool TProblemNumberSet::IsEmpty() const
{
    TSharedSpinLockGuard guard(Lock);
    return Ids.empty();
}

void TProblemNumberSet::Insert(int problemId)
{
    TExclusiveSpinLockGuard guard(Lock);
    Ids.insert(problemId);
}

void TProblemNumberSet::Erase(int problemId)
{
    TExclusiveSpinLockGuard guard(Lock);
    Ids.erase(problemId);
}

std::set<int> TProblemNumberSet::Snapshot() const
{
    TSharedSpinLockGuard guard(Lock);
    // The copy is made before the guard is released, so the caller can walk it without holding the
    // lock.
    return Ids;
}

void SetSolvingRegistryChangedHook(TSolvingRegistryChangedHook hook) { RegistryChangedHook = hook; }

void MarkProblemSolving(bool bOn, int problemId)
{
    {
        TPlatformLockGuard<TPlatformLock> guard(RegistryLock());
        if (bOn) {
            ProblemsBeingSolved.Insert(problemId);
        } else {
            ProblemsBeingSolved.Erase(problemId);
            // A stop request must not outlive its solve, or it would still be pending when the
            // same problem is solved again.
            ProblemsWithStopPending.Erase(problemId);
        }
        CurrentProblemBeingSolvedFlag = bOn ? 1 : 0;
    }
    // Called after the registry lock is released, so the hook can query the registry itself; the
    // pointer is read once, so the one tested is the one called.
    if (const TSolvingRegistryChangedHook hook = RegistryChangedHook) hook();
}

// Unlike MarkProblemSolving with false, this leaves the problem's pending stop in place.
void UnmarkStoppedProblem(int problemId)
{
    {
        TPlatformLockGuard<TPlatformLock> guard(RegistryLock());
        ProblemsBeingSolved.Erase(problemId);
        CurrentProblemBeingSolvedFlag = 0;
    }
    if (const TSolvingRegistryChangedHook hook = RegistryChangedHook) hook();
}

bool IsAnyProblemBeingSolved()
{
    TPlatformLockGuard<TPlatformLock> guard(RegistryLock());
    return !ProblemsBeingSolved.IsEmpty();
}

bool IsProblemsBeingSolvedEmpty() { return ProblemsBeingSolved.IsEmpty(); }

// With bRequest false this only reports whether the problem is being solved and records nothing.
bool RequestStopForProblem(int problemId, bool bRequest)
{
    TPlatformLockGuard<TPlatformLock> guard(RegistryLock());
    if (!ProblemsBeingSolved.Contains(problemId)) return false;
    if (bRequest) ProblemsWithStopPending.Insert(problemId);
    return true;
}

void SetCurrentProblemIdQuery(TCurrentProblemIdQuery query) { CurrentProblemIdQuery = query; }

bool IsCurrentProblemBeingSolved()
{
    const TCurrentProblemIdQuery query = CurrentProblemIdQuery;
    int problemId = 0;
    // The query runs before the registry lock is taken, so its code never executes under that
    // lock.
    if (!query || !query(problemId)) return false;
    TPlatformLockGuard<TPlatformLock> guard(RegistryLock());
    return ProblemsBeingSolved.Contains(problemId);
}
