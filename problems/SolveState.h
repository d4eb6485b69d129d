// TSolveState: the channel through which a running solve is paused, stopped or told to put off the
// move it is working on.
//
// It lives inside the problem object, so that every board of a solve reaches it. Search nodes poll
// State and Target with plain atomic loads between moves; every transition takes the spin byte, so
// that two writers never interleave a state with another writer's target. One rule holds for every
// operation here: a stop is never lowered except by an explicit LiftThreadStop of the single thread
// it names, by BeginSolve before any thread of a new solve runs, by SetRun before work that runs beside no
// thread of the problem (the find's choice of heuristics), or by EndStoppedAnalysis once an
// analysis that met the stop has ended its searches. A reset to run, a resume, a
// pause or a skip request that meets a stop leaves the stop as it is.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/Types.h"

enum : u8 {
    SS_RUN = 0,
    SS_PAUSE = 1,
    SS_SKIPMOVE = 2,
    SS_STOP = 3,
};

// Target of a state that addresses every thread of the solve.
constexpr u16 SS_ALL_THREADS = 65535;

class TSolveState {
public:
    // Set by the user's stop command; read by the solve thread to phrase its final report.
    std::atomic<u8> StopRequested{0};
    std::atomic<u8> Spin{0};
    std::atomic<u8> State{SS_RUN};
    std::atomic<u16> Target{SS_ALL_THREADS};
    // 0 while a run of the problem's solve is in progress, 1 otherwise (a new or copied problem is idle). The
    // stop command waits for it: the run has ended once it is back at 1, even while its thread still reports.
    // The state alone cannot tell it (a stopped run still reads "stop" until it ends), and without this the
    // command would report the stop done while the run still searches.
    std::atomic<u8> Idle{1};
    // Written only by RequestSkip, under the spin byte.
    u8 SavedState = SS_RUN;
    u16 SavedTarget = SS_ALL_THREADS;
    std::atomic<u16> SkipDepth{0};
    // 1: the put-off move changes places with the next one; otherwise it goes to the end of the list.
    std::atomic<u8> SkipMode{0};
    // Raised each time a node leaves early because of a skip request. Such a node answers without
    // having searched its question, and so do the nodes above it that go on after the skip was
    // served: a node that saw this count change while it ran stores no verdict in the register.
    std::atomic<u32> SkipCuts{0};

    TSolveState() = default;
    // A copy takes over the state, the target and the flags; its spin byte is free.
    TSolveState(const TSolveState& source) { CopyFrom(source); }
    TSolveState& operator=(const TSolveState& source)
    {
        if (this != &source) CopyFrom(source);
        return *this;
    }
    void CopyFrom(const TSolveState& source);

    // Takes the spin byte. A byte that stays set for SpinTakeOverMs (no section under it lasts more than a
    // few stores) is taken over with a log line: no caller, the window's thread above all, spins for ever.
    void LockSpin();
    static constexpr uint64_t SpinTakeOverMs = 2000;
    // Process-wide count of such take-overs (the log line's count, for the tests).
    static inline std::atomic<u32> SpinTakeOvers{0};
    void UnlockSpin() { Spin.store(0, std::memory_order_release); }

    u8 GetState() const { return State.load(std::memory_order_acquire); }
    u16 GetTarget() const { return Target.load(std::memory_order_acquire); }
    // True when the current state is aimed at this thread (or at all threads).
    bool Addresses(u16 contextNumber) const
    {
        const u16 target = GetTarget();
        return target == SS_ALL_THREADS || target == contextNumber;
    }
    bool IsStopped() const { return GetState() >= SS_STOP; }
    // Whom a stop in force is aimed at, state and target read together under the spin byte. Read one after
    // the other, a stop for another thread that was lifted in between (run again, for all threads) would
    // read as a stop for this one. Takes the spin byte only while a stop is in force.
    enum TStopAim : u8 { NoStop, StopForThisThread, StopForAnotherThread };
    TStopAim AimOfStop(u16 contextNumber);

    // Stores (state, target) when the current state is lower, or equal with the given target being
    // all threads or the current target. True when stored.
    bool Raise(u8 state, u16 target);
    // Stores (state, target) unless the state is already a stop. True when stored.
    bool SetIfNotStopped(u8 state, u16 target);

    // The user's stop command: stop-requested flag, then a stop for all threads.
    void RequestStop();
    // Stop of every running solve (program shut-down, stop-all command); does not mark a user stop.
    void StopAllThreads();
    // Pause all threads or one thread. Refused (false) while a skip or a stop is in force.
    bool Pause(u16 target);
    // Lowers a pause to run; a stop or a pending skip stays.
    bool Resume();
    // Put off the current move of the node at `depth` plies (of the thread `target`). Refused while a
    // stop or another skip is in force, so that the saved state can never be a stop that a later
    // reset would drop.
    bool RequestSkip(u16 target, u16 depth, u8 mode);
    // The skip request was served: the state saved by RequestSkip goes back, in one step under the spin
    // byte and only while the state still is that skip. A stop, or a pause or skip requested after the
    // skip was served, is never overwritten. True when the saved state went back.
    bool RestoreAfterSkip();
    // A request as one reader saw it: state, target and skip depth taken together under the spin byte.
    struct TRequestView {
        u8 State = SS_RUN;
        u16 Target = SS_ALL_THREADS;
        u16 SkipDepth = 0;
        u8 SkipMode = 0;
    };
    TRequestView ReadRequest();
    // RestoreAfterSkip for a reader that decided on `seen`: the saved state goes back only while the skip
    // in force is still that request (same target and depth). A skip that was served meanwhile and a newer
    // one requested, for another thread or another depth, stays for the node it names. True when restored.
    bool RestoreAfterSkipIfStill(const TRequestView& seen);
    // The restore of a skip that met a stop for another thread, tried again: false while a stop is in force.
    // Once it is lifted (the state is run again) the saved state goes back; a pause or skip requested
    // after the lift stands, and is kept (putting the older saved state over it would lose it). True then.
    bool RestoreAfterLiftedStop();
    // A skip aimed at thread `from` alone goes to thread `to` (a launcher hands a skip in its line to the
    // worker that searches that line on); the state it saved stays. True when it was moved.
    bool RetargetSkip(u16 from, u16 to);
    // A skip request never outlives its pass stage: state 2 becomes run. Any other state stays.
    bool ClearSkipRequest();
    // The drivers' reset to run at their start: lowers pause and skip, never a stop.
    bool ResetToRunIfNotStopped();
    // Lifts a stop aimed at exactly this thread (a launcher's sibling stop, a node's own stop).
    // A stop for all threads stays.
    bool LiftThreadStop(u16 contextNumber);
    // Start of a new solve, before any of its threads runs: clears the user's stop flag and sets run.
    void BeginSolve();
    // An analysis that a stop ended without a result, after its last search: the state goes back to run; the
    // user's stop flag stays, for the report of the run.
    void EndStoppedAnalysis();
    // Run for all threads, whatever the state was; the user's stop flag stays as it is. Only where no thread of
    // the problem runs.
    void SetRun();

private:
    void Store(u8 state, u16 target)
    {
        Target.store(target, std::memory_order_relaxed);
        State.store(state, std::memory_order_release);
    }
};
