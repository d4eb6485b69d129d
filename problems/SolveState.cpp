#include "problems/SolveState.h"

#include <thread>

#include "platform/System.h"

namespace {

// Holds the spin byte for the lifetime of the guard.
class TSpinGuard {
public:
    explicit TSpinGuard(TSolveState& state) : m_State(state) { m_State.LockSpin(); }
    ~TSpinGuard() { m_State.UnlockSpin(); }
    TSpinGuard(const TSpinGuard&) = delete;
    TSpinGuard& operator=(const TSpinGuard&) = delete;

private:
    TSolveState& m_State;
};

} // namespace

// A copy of a problem takes the state, its target and the stop request along with the skip depth: a copy
// made while the user's stop or pause is in force and then searched would otherwise run as if nothing had
// been asked (a stop that does not land). The spin byte is the copy's own, and free.
void TSolveState::CopyFrom(const TSolveState& source)
{
    StopRequested.store(source.StopRequested.load());
    Spin.store(0);
    State.store(source.State.load());
    Target.store(source.Target.load());
    Idle.store(1);
    // The skip's depth and mode go with the state and target copied above: a skip state read with the copy's
    // own depth would land at another depth than the one asked for (a skip of the wrong move), or never (a
    // depth of 0), and the skip would not end within its time.
    SkipDepth.store(source.SkipDepth.load());
    SkipMode.store(source.SkipMode.load());
}

void TSolveState::LockSpin()
{
    // The sections under the spin byte are a few stores long; yielding only guards against a holder
    // that was preempted. A byte still set after SpinTakeOverMs has no holder that will ever clear it
    // (nothing but these sections takes it): the caller takes it over, with a line in the program log,
    // rather than spin for ever (on the window's thread that would hang the program).
    unsigned spins = 0;
    uint64_t since = 0;
    while (Spin.exchange(1, std::memory_order_acquire) != 0) {
        if (++spins % 1024 != 0) continue;
        std::this_thread::yield();
        const uint64_t now = GetTickCountMs();
        if (since == 0) {
            since = now;
        } else if (now - since >= SpinTakeOverMs) {
            SpinTakeOvers.fetch_add(1, std::memory_order_relaxed);
            WriteProgramLogLine("Solve state: its lock stayed taken for 2 s with no holder; taken over");
            return;
        }
    }
}

bool TSolveState::Raise(u8 state, u16 target)
{
    TSpinGuard guard(*this);
    const u8 current = State.load(std::memory_order_relaxed);
    if (current > state) return false;
    if (current == state && target != SS_ALL_THREADS && target != Target.load(std::memory_order_relaxed))
        return false;
    Store(state, target);
    return true;
}

bool TSolveState::SetIfNotStopped(u8 state, u16 target)
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) >= SS_STOP) return false;
    Store(state, target);
    return true;
}

void TSolveState::RequestStop()
{
    TSpinGuard guard(*this);
    StopRequested.store(1, std::memory_order_relaxed);
    Store(SS_STOP, SS_ALL_THREADS);
}

void TSolveState::StopAllThreads()
{
    TSpinGuard guard(*this);
    Store(SS_STOP, SS_ALL_THREADS);
}

bool TSolveState::Pause(u16 target)
{
    // Refused over a pending skip, which a pause would lose (the node that was to serve it pauses instead,
    // and after the resume searches on the move it was told to leave), and over a stop, which it would undo.
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) > SS_PAUSE) return false;
    Store(SS_PAUSE, target);
    return true;
}

bool TSolveState::Resume()
{
    // Only a pause is lowered to run. A stop stays: a node that saw it has already left its loop with "no
    // mate" and stored nothing, and its callers set that answer aside only because the state still says
    // stop when they look. Lowered to run, the stopped lines would be read as searched: a refutation that no
    // search made, and a key lost.
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) != SS_PAUSE) return false;
    Store(SS_RUN, SS_ALL_THREADS);
    return true;
}

bool TSolveState::RequestSkip(u16 target, u16 depth, u8 mode)
{
    TSpinGuard guard(*this);
    const u8 current = State.load(std::memory_order_relaxed);
    if (current >= SS_SKIPMOVE) return false;
    SavedState = current;
    SavedTarget = Target.load(std::memory_order_relaxed);
    SkipDepth.store(depth, std::memory_order_relaxed);
    SkipMode.store(mode, std::memory_order_relaxed);
    Store(SS_SKIPMOVE, target);
    return true;
}

bool TSolveState::RestoreAfterSkip()
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) != SS_SKIPMOVE) return false;
    Store(SavedState, SavedTarget);
    return true;
}

TSolveState::TStopAim TSolveState::AimOfStop(u16 contextNumber)
{
    if (!IsStopped()) return NoStop;
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) < SS_STOP) return NoStop;
    const u16 target = Target.load(std::memory_order_relaxed);
    return target == SS_ALL_THREADS || target == contextNumber ? StopForThisThread : StopForAnotherThread;
}

TSolveState::TRequestView TSolveState::ReadRequest()
{
    TSpinGuard guard(*this);
    TRequestView view;
    view.State = State.load(std::memory_order_relaxed);
    view.Target = Target.load(std::memory_order_relaxed);
    view.SkipDepth = SkipDepth.load(std::memory_order_relaxed);
    view.SkipMode = SkipMode.load(std::memory_order_relaxed);
    return view;
}

bool TSolveState::RestoreAfterSkipIfStill(const TRequestView& seen)
{
    TSpinGuard guard(*this);
    if (seen.State != SS_SKIPMOVE || State.load(std::memory_order_relaxed) != SS_SKIPMOVE) return false;
    if (Target.load(std::memory_order_relaxed) != seen.Target || SkipDepth.load(std::memory_order_relaxed) != seen.SkipDepth)
        return false;
    Store(SavedState, SavedTarget);
    return true;
}

bool TSolveState::RestoreAfterLiftedStop()
{
    TSpinGuard guard(*this);
    const u8 state = State.load(std::memory_order_relaxed);
    if (state >= SS_STOP) return false;
    if (state == SS_RUN) Store(SavedState, SavedTarget);
    return true;
}

bool TSolveState::RetargetSkip(u16 from, u16 to)
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) != SS_SKIPMOVE || from == SS_ALL_THREADS) return false;
    if (Target.load(std::memory_order_relaxed) != from) return false;
    Store(SS_SKIPMOVE, to);
    return true;
}

bool TSolveState::ClearSkipRequest()
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) != SS_SKIPMOVE) return false;
    Store(SS_RUN, SS_ALL_THREADS);
    return true;
}

bool TSolveState::ResetToRunIfNotStopped()
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) >= SS_STOP) return false;
    Store(SS_RUN, SS_ALL_THREADS);
    return true;
}

bool TSolveState::LiftThreadStop(u16 contextNumber)
{
    TSpinGuard guard(*this);
    if (State.load(std::memory_order_relaxed) != SS_STOP) return false;
    const u16 target = Target.load(std::memory_order_relaxed);
    if (target == SS_ALL_THREADS || target != contextNumber) return false;
    Store(SS_RUN, SS_ALL_THREADS);
    return true;
}

void TSolveState::BeginSolve()
{
    TSpinGuard guard(*this);
    StopRequested.store(0, std::memory_order_relaxed);
    Store(SS_RUN, SS_ALL_THREADS);
}

void TSolveState::EndStoppedAnalysis()
{
    TSpinGuard guard(*this);
    Store(SS_RUN, SS_ALL_THREADS);
}

void TSolveState::SetRun()
{
    TSpinGuard guard(*this);
    Store(SS_RUN, SS_ALL_THREADS);
}
