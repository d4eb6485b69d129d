#include "searchthreads/LauncherRequests.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

constexpr u8 StopLevelHold = 1;

// The worker index that a context number names, or -1 for none of the launcher's workers.
int WorkerIndexOf(const TLauncherWorkers& workers, u16 context)
{
    const int index = (int)context - (int)workers.Base;
    return index >= 0 && index < workers.Count ? index : -1;
}

int FirstRunning(const TLauncherWorkers& workers)
{
    for (int t = 0; t < workers.Count; ++t)
        if (workers.Running[t]) return t;
    return -1;
}

} // namespace

bool IsLauncherHeld(const TChessboard& launcher)
{
    const TSearchStateData& s = launcher.PlyStack->SearchState.Data;
    if (LoadStopLevel(s) == StopLevelHold) return true;
    const TSolveState& st = launcher.Problem->SolveState;
    return st.GetState() == SS_PAUSE && st.Addresses(ContextNumberOf(s));
}

bool RouteLauncherSkip(TChessboard& launcher, const TLauncherWorkers& workers)
{
    TSolveState& st = launcher.Problem->SolveState;
    if (st.GetState() != SS_SKIPMOVE) return false;
    const u16 target = st.GetTarget();
    // A skip for every thread reaches the workers by itself.
    if (target == SS_ALL_THREADS) return false;
    const u16 own = ContextNumberOf(launcher.PlyStack->SearchState.Data);
    const int first = FirstRunning(workers);
    if (target == own) {
        // The put-off move lies above the launching node: the node leaves, as a node below the skip depth does.
        if (st.SkipDepth.load(std::memory_order_acquire) > launcher.PliesLeft) return true;
        if (first >= 0) st.RetargetSkip(own, (u16)(workers.Base + first));
        return false;
    }
    const int index = WorkerIndexOf(workers, target);
    if (index >= 0 && !workers.Running[index]) st.RetargetSkip(target, first >= 0 ? (u16)(workers.Base + first) : own);
    return false;
}

void ReclaimLauncherSkip(TChessboard& launcher, const TLauncherWorkers& workers)
{
    TSolveState& st = launcher.Problem->SolveState;
    if (st.GetState() != SS_SKIPMOVE) return;
    const u16 target = st.GetTarget();
    if (WorkerIndexOf(workers, target) >= 0) st.RetargetSkip(target, ContextNumberOf(launcher.PlyStack->SearchState.Data));
}
