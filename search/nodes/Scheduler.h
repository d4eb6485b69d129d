// TScheduler: the worker scheduler of one White-to-move node of the core search.
//
// Each move of the node gets a worker thread of its own that searches Black's replies after that move.
// Only one worker of a scheduler runs at a time: the node waits on it for one time quantum, pauses it
// when the quantum is used up and hands the processor to another move's worker, so that the best-sorted
// move keeps most of the time while the moves just behind it still get slices. Schedulers nest: a
// worker's own search may create a scheduler whose parent is this one; pausing a worker pauses everything
// beneath it, and stopping a scheduler stops its whole subtree.
//
// Pause and stop go through each worker's stop level (1 hold, 2 leave), never through the problem's
// shared solve state. Every worker has ended before its board copy is freed (ShutDown joins).
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "core/Chessboard.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

constexpr int SchedulerSlotCount = 248;
constexpr u16 NoSlotToRun = 0xFFFF;
// Result of a slot whose worker has not finished.
constexpr u8 SchedulerResultPending = 254;
// A thread's scheduler map holds at most this many schedulers; deeper nodes search by themselves.
constexpr size_t MaxSchedulersPerThread = 12;

class TScheduler {
public:
    // A regular scheduler: switching follows the node's level.
    TScheduler(TChessboard& owner, TScheduler* parent, u8 preferredCount, bool logMoves);
    // A forced one, beyond the scheduler levels: the first forcedCount moves get the longer slices.
    TScheduler(TChessboard& owner, TScheduler* parent, u8 preferredCount, bool logMoves, u8 forcedCount);
    ~TScheduler();
    TScheduler(const TScheduler&) = delete;
    TScheduler& operator=(const TScheduler&) = delete;

    // Starts the worker of the move whose child position is `child` (built in the owner's child slot).
    // False when no worker was started: cap reached, shut down, stopped, or a failed allocation.
    bool StartWorker(const TChessboard& child, u8 slot, u8 moveCount);
    // Waits one quantum on the slot's worker: its result, or SchedulerResultPending when it was paused
    // before it finished.
    u8 WaitForWorkerResult(u8 slot);
    // The next slot to wait on, or NoSlotToRun (with `allow`: the node should start its next move).
    u16 PickSlotToRun(bool allow);
    int FindFirstLiveSlot() const;
    // The lowest slot that can still take a worker (none was ever started in it), or -1.
    int FindFreeSlot() const;
    bool ShouldStop() const;
    // Stops every worker (and their schedulers), waits for them and frees their boards.
    void ShutDown();

    // Pauses or resumes the whole scheduler (its parent does); true when a slot was resumed.
    bool SetPaused(bool pause);
    bool SetSlotPaused(u8 slot, bool pause, bool restore);
    void PauseRunningSlots();
    // Time quantum of the slot: q seconds when positive, 300 ms at 0, 100 ms when negative.
    int GetTimeQuantum(u8 slot) const;
    // Milliseconds since t0 during which the scheduler was not paused.
    u32 GetRunningTimeSince(u64 t0, u32 timeout, u8 workerStopLevel) const;
    bool IsOnActiveLine() const;

    // What the node reads once a wait has returned.
    u8 MatingSlot() const { return m_MatingSlot.load(std::memory_order_acquire); }
    u16 SlotRepetitionValue(u8 slot) const { return m_Slots[slot].RepetitionValue.load(std::memory_order_acquire); }
    // The worker failed (an exception, an allocation): its result proves nothing.
    bool SlotFailed(u8 slot) const { return m_Slots[slot].Failed.load(std::memory_order_acquire); }
    // The worker's line was decided elsewhere: it stopped itself.
    bool SlotStoppedItself(u8 slot) const { return m_Slots[slot].OwnStop.load(std::memory_order_acquire); }
    u8 LiveCount() const { return m_LiveCount.load(std::memory_order_acquire); }
    void DisableSwitching() { m_Switching = false; }
    bool IsSlotLive(int slot) const;
    TScheduler* Parent() const { return m_Parent; }

    // Sets the scheduler's stop on every worker of the subtree, without waiting.
    void RaiseStop();

    struct TSlot {
        std::unique_ptr<TChessboard> RootCopy;
        TPlatformThread Thread;
        std::atomic<TChessboard*> WorkerBoard{nullptr};
        // The same position as the owner node built it in the owner's ply stack.
        const TChessboard* OwnerChild = nullptr;
        std::atomic<u8> NotStarted{1};
        std::atomic<u8> Paused{0};
        std::atomic<u8> Done{0};
        std::atomic<u8> Ended{0};
        u8 SavedPaused = 0;
        std::atomic<u8> Result{SchedulerResultPending};
        std::atomic<bool> Failed{false};
        std::atomic<bool> OwnStop{false};
        u32 TimeUsed = 0;
        std::atomic<u16> RepetitionValue{0};
    };

private:
    // Tests set the states of slots directly, without starting workers.
    friend struct TSchedulerTestAccess;

    void Init(TChessboard& owner, TScheduler* parent, u8 preferredCount);
    TChessboard* PrepareWorkerBoard(bool first);
    bool ShouldStopBoard(const TChessboard& board) const;
    bool ShouldStopSlot(u8 slot) const;
    bool IsSlotRunning(int slot) const;
    bool AnyOtherRunning(int except) const;
    void ApplySkipRule(u8 slot);
    TScheduler* PropagateIntoWorker(u8 slot, bool pause);
    void PauseChildren(TScheduler* except);
    void StopWorkers();
    // The body of the slot's worker thread.
    void SchedulerThreadProc(u8 slot, u8 moveCount);
    // Inserts the scheduler into its parent's children (an allocation failure is tried again).
    void RegisterWithParent();
    void FinishWorker(u8 slot, TChessboard& board);
    // At the worker's end, under the scheduler lock.
    void ExchangeRepetitionValue(u8 slot, TChessboard& board);

    TPlatformLock m_Lock{4000};
    TChessboard* m_Owner = nullptr;
    TScheduler* m_Parent = nullptr;
    std::set<TScheduler*> m_Children;
    std::mutex m_ChildrenLock;
    u16 m_NodePlies = 0;
    u16 m_RootPlies = 0;
    std::atomic<u8> m_MoveCount{0};
    std::atomic<u8> m_LiveCount{0};
    std::atomic<u8> m_MatingSlot{0};
    u8 m_SchedulerLevels = 0;
    u8 m_ForcedCount = 0;
    u8 m_MultithreadingLevels = 0;
    bool m_Switching = false;
    bool m_LogMoves = false;
    std::atomic<bool> m_ShutDown{false};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_Busy{false};
    u8 m_CheckRun = 0;
    u8 m_PreferredCount = 0;
    std::array<u64, 8> m_PauseTimes{};
    std::array<u64, 8> m_ResumeTimes{};
    std::set<u8> m_Pending;
    std::mutex m_EndLock;
    std::condition_variable m_EndSignal;
    std::array<TSlot, SchedulerSlotCount> m_Slots;
};

// The progress source of an ending worker: when the progress panel watches the worker's search state `from`, it
// watches `to` instead (null: none); it returns the source watched before. The window installs its switch at
// start; without one nothing is called.
class TSearchState;
using TWatchedProgressSourceSwitch = const TSearchState* (*)(const TSearchState* from, const TSearchState* to);
void SetSchedulerWorkerEndHook(TWatchedProgressSourceSwitch hook);

// One Windows priority step down, from time-critical to idle (idle stays idle).
TThreadPriority LowerThreadPriority(TThreadPriority priority);
// Scheduler workers alive in the whole process.
u32 LiveSchedulerWorkers();
// Scheduler workers started since the program began (tests and benchmarks see whether it took part).
u64 SchedulerWorkersStarted();
// The most live scheduler workers the process holds: physical memory in MiB x 20 / 100.
u32 SchedulerWorkerCap();
// Replaces the cap (0 goes back to the memory rule); for tests that exhaust it.
void SetSchedulerWorkerCap(u32 cap);
