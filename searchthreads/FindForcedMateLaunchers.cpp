// The launcher of the FindForcedMate steps (see FindForcedMateLauncher.h).
//
// As with the core-search launchers, stops, holds and pauses between a launcher and its workers go through
// each worker's own stop level, never through the problem's shared solve state: a mate in one worker, or a
// stop of the launching thread (from the user, from a launcher above it, or its own stop), sets the stop
// level of every worker still running; a pause aimed at the launching thread, or a hold of it, holds its
// workers until it ends, and a skip aimed at it is passed on (searchthreads/LauncherRequests.h). A worker
// that launches in turn passes all of it on to its own workers, and the user's stop and pause requests stay
// in the shared state, untouched by any launcher. Stopping the siblings through the shared state (a stop aimed
// at each, then the state set back to run) would overwrite the user's pause, skip or stop given meanwhile:
// the solve would run on after the user paused it, or a stop would be lost. All workers are stopped at once
// for the same reason a stop lands within 100 ms (this project's rule): stopped one at a time, each waited for,
// the last would run on long after. The launcher itself never waits for the shared state, so a launcher that
// found a mate cannot wait for its parent. The launcher waits on its workers' threads: a wait for all that
// does not wait (all ended: the final collection), then a wait for any of 1 ms, after each time-out a look at
// the requests above, and the worker the wait names taken in (its mate, or a mate another ended worker
// proved, stops the others). That look every millisecond passes a pause, a skip or a stop on well within
// 100 ms. The cancel of a failed start waits for every thread it started, without a time-out.
#include "searchthreads/FindForcedMateLauncher.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "search/searchstate/WorkerThreads.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "searchthreads/LauncherRequests.h"
#include "searchthreads/WorkerContext.h"

namespace {

// The depth a worker's step runs with: no bound of its own, the board's plies still to search decide.
constexpr u8 StopLevelRun = 0, StopLevelHold = 1, StopLevelLeave = 2;

TChessboard* OutermostAncestor(TChessboard* board)
{
    while (board->Parent) board = board->Parent;
    return board;
}

TSearchStateData& WorkerState(TFFMThreadParams& slot) { return slot.RootCopy->PlyStack->SearchState.Data; }

class TFFMLaunch {
public:
    TFFMLaunch(TChessboard& board, u8 count, TMove* moves, const TFFMLaunchValues& values)
        : B(board), S(board.PlyStack->SearchState.Data), Count(count), Moves(moves), Values(values)
    {
    }
    // Every started worker ends before its slot, its boards and its share go (the slots join their threads).
    ~TFFMLaunch()
    {
        StopAll();
        // The slots go from the last to the first, each after its thread has ended.
        while (!Slots.empty()) Slots.pop_back();
    }

    u8 Run();

private:
    bool CreateSlots(int threads, u32 base);
    void StopAll()
    {
        for (TFFMThreadParams& slot : Slots)
            if (slot.RootCopy && slot.RootCopy->PlyStack) WorkerState(slot).StopLevel.store(StopLevelLeave, std::memory_order_release);
    }
    // Holds (or lets go on) every worker not stopped; a stop level of 2 stays.
    void SetHold(bool hold)
    {
        for (TFFMThreadParams& slot : Slots) {
            u8 expected = hold ? StopLevelRun : StopLevelHold;
            WorkerState(slot).StopLevel.compare_exchange_strong(expected, hold ? StopLevelHold : StopLevelRun, std::memory_order_acq_rel);
        }
    }
    static bool ProvedMate(const TFFMThreadParams& slot)
    {
        return slot.Result == FFMMateProved && !slot.Failed.load(std::memory_order_relaxed);
    }
    bool AnyMate() const
    {
        for (const TFFMThreadParams& slot : Slots)
            if (slot.State.load(std::memory_order_acquire) == FFMSlotFinished && ProvedMate(slot)) return true;
        return false;
    }
    bool LookAtRequests(const TLauncherWorkers& workers, bool* running, bool& held);
    void Collect();

    TChessboard& B;
    TSearchStateData& S;
    const u8 Count;
    TMove* Moves;
    const TFFMLaunchValues& Values;
    // The workers' shares, one row per slot; it outlives the slots (declared before them), so a row stays
    // valid while its worker runs.
    std::vector<TMove> MoveTable;
    std::deque<TFFMThreadParams> Slots;  // a deque: a slot never moves while its thread holds its address
};

bool TFFMLaunch::CreateSlots(int threads, u32 base)
{
    // The slot table first, with its default slots: memory it cannot have reaches the calling step as the
    // allocation failure it is (no thread exists yet, and nothing was searched).
    Slots.resize((size_t)threads);
    MoveTable.resize(FFMMoveRowLength(Count, threads) * (size_t)threads);
    try {
        // The moves dealt round-robin into the slots' rows; then each worker in slot order: its boards, its
        // values, its thread.
        std::vector<TFFMThreadParams*> rows;
        for (TFFMThreadParams& slot : Slots) rows.push_back(&slot);
        DealFFMMoves(Moves, Count, rows.data(), threads, MoveTable.data());
        const TThreadPriority priority = WorkerThreadPriority(B.Problem->ThreadPriority);
        const size_t stack = WorkerStackSize(B.RootPliesLeft);
        int t = 0;
        for (TFFMThreadParams& slot : Slots) {
            slot.ContextNumber = (u16)(base + t++);
            // The record is a copy of the board that owns the caller's ply stack (the board the solve
            // started from, or a worker's copy of it), not of the node.
            slot.Board = CloneWorkerContext(slot.RootCopy, *S.OwnerBoard, B, slot.ContextNumber);
            // The lists the node's ancestors published belong to this thread's frames: after the first
            // worker's copy the launcher takes them off its own ply stack, so the later workers copy none.
            for (int ply = B.PliesLeft + 1; ply < PlyStackSlots; ++ply) {
                S.MoveCount[ply] = 0;
                S.MoveList[ply] = nullptr;
            }
            slot.Values = Values;
            TFFMThreadParams* p = &slot;
            // The thread layer runs bodies without an exit code: the procedure's 1 is dropped here.
            if (!slot.Thread.StartWithCommittedStack([p] { (void)FindMateMultithreadingLevelThreadProcFFM(*p); }, stack,
                                                     priority))
                throw std::bad_alloc();
            slot.ThreadId = (u32)slot.Thread.GetThreadId();
        }
    } catch (...) {
        // The workers already started leave without touching their slots; nothing was searched.
        // Every write of a slot's state is an atomic exchange, a full barrier on either side.
        TPlatformThread* started[FFMMaxLauncherThreads];
        size_t count = 0;
        // Only the slots whose thread exists are cancelled, in slot order.
        for (TFFMThreadParams& slot : Slots) {
            if (!slot.Thread.IsStarted()) continue;
            slot.State.exchange(FFMSlotCancelled, std::memory_order_seq_cst);
            slot.State.notify_all();
            started[count++] = &slot.Thread;
        }
        // Every started thread has returned before its slot goes; the slots go from the last to the first.
        WaitForAllThreads(started, count, kInfiniteWait);
        while (!Slots.empty()) Slots.pop_back();
        return false;
    }
    return true;
}

// After each time-out of the wait for any: true when the workers are to be stopped.
bool TFFMLaunch::LookAtRequests(const TLauncherWorkers& workers, bool* running, bool& held)
{
    int t = 0;
    for (TFFMThreadParams& slot : Slots) running[t++] = slot.State.load(std::memory_order_acquire) != FFMSlotFinished;
    // A stop of the launching thread, or a skip that ends its node, reaches its workers. The user's pause and
    // skip aimed at the launching thread alone are passed on to them as well: the launching thread searches
    // nothing while its workers run, so a pause left with it would never land (the workers doing its work
    // would go on), and a skipped move would be searched to its end before anything looked at the request.
    // Passed on from this look, which comes every millisecond, the user's pause or skip of the watched
    // thread reaches the workers well within 100 ms. A stop of all threads counts here as well as one aimed at
    // this thread: either ends the launch, and the launcher stops its workers at once through their stop
    // levels, the same end that each worker would otherwise reach only at its next poll of the shared state.
    if (IsThreadStopped(B) || RouteLauncherSkip(B, workers)) return true;
    const bool hold = IsLauncherHeld(B);
    if (hold != held) SetHold(hold);
    held = hold;
    return false;
}

void TFFMLaunch::Collect()
{
    // The workers not yet taken in, in slot order, and beside each its slot number.
    TPlatformThread* open[FFMMaxLauncherThreads];
    size_t slotOf[FFMMaxLauncherThreads];
    size_t remaining = 0;
    for (size_t k = 0; k < Slots.size(); ++k) {
        open[remaining] = &Slots[k].Thread;
        slotOf[remaining++] = k;
    }
    bool held = false, stop = false;
    bool running[FFMMaxLauncherThreads] = {};
    const TLauncherWorkers workers{Slots.front().ContextNumber, (int)Slots.size(), running};
    // Every worker ended, or the wait for all failed: the final collection (Run) reads them all in slot order,
    // waiting for each slot's end itself. A worker that ends with a mate, or one another ended worker proved
    // meanwhile, decides the node: the others are stopped.
    stop = WaitForWorkersUntilAMate(
        open, slotOf, remaining, [&] { return LookAtRequests(workers, running, held); },
        [&](size_t slot) { return ProvedMate(Slots[slot]) || AnyMate(); });
    if (stop) {
        // All workers at once, through their stop levels (see the head of this file), then waited for.
        StopAll();
        WaitForAllThreads(open, remaining, kInfiniteWait);
    }
    ReclaimLauncherSkip(B, workers);
}

u8 TFFMLaunch::Run()
{
    if (!B.Problem || !B.PlyStack) return FFMThreadsNotStarted;
    if (Count == 0 || IsThreadStopped(B)) return 0;
    const u16 plies = B.PliesLeft;
    // The workers copy the node out of its slot of the ply stack: a node built elsewhere, or one inside a
    // nested search (whose positions share the second block's slot), is searched by its own thread.
    if (plies + 1 >= PlyStackSlots || &B != &B.PlyStack->Snapshots[plies + 1] || !S.RootBoard) return FFMThreadsNotStarted;
    if (S.SecondBlockLimit != SecondBlockUnused) return FFMThreadsNotStarted;
    // One thread per level still searches on a worker of its own; a worker that cannot start leaves the
    // moves to the calling node (128).
    const int threads = (int)std::min<u32>({(u32)Count, GetChildThreadCountLimit(B), (u32)FFMMaxLauncherThreads});
    if (threads < 1) return FFMThreadsNotStarted;
    const u32 base = GetChildThreadIndexBase(B);
    if (base == 0) return FFMThreadsNotStarted;
    // Each worker's count of skip cuts starts from the node's as it stands now (its clone copies it): only what
    // a worker adds to it is new for the node.
    const u32 skipCutsAtLaunch = S.SkipCutsMet;
    if (!CreateSlots(threads, base)) return FFMThreadsNotStarted;
    for (TFFMThreadParams& slot : Slots) {
        slot.State.exchange(FFMSlotRunning, std::memory_order_seq_cst);
        slot.State.notify_all();
    }
    Collect();

    // A worker's step answers mate or no mate, so the launch answers 1, 0 or 128: no worker reports a bound
    // beside a third verdict, and nothing is written into the launching thread's per-ply values. There is
    // nothing to combine into a lowest code below 0, nor a repetition code 253 with a combined value: a step
    // returns a truth value, and its worker's result is 1 or 0.
    // The final collection, in slot order: every worker has ended (a stopped one was waited for above).
    bool mate = false, failed = false;
    for (TFFMThreadParams& slot : Slots) {
        slot.Thread.Join();
        // A skip that cut a worker's search short cut the node's search short, and the count must say so on this
        // thread: the forced-mate root reads it to tell a search that reached its end from one a skip cut short,
        // and writes its "doubtful" line (a searched root without a mate) only for the first. Left on the
        // worker, a skipped search would be logged as searched: a skip must never read as a verdict.
        if (slot.RootCopy && slot.RootCopy->PlyStack) S.SkipCutsMet += WorkerState(slot).SkipCutsMet - skipCutsAtLaunch;
        if (slot.Failed.load(std::memory_order_relaxed)) {
            failed = true;
            continue;
        }
        if (slot.Result == FFMMateProved) mate = true;
    }
    // Once per worker, every worker having ended, with no board and the worker's thread key: the snapshot
    // block of its ply stack. The hook is read anew for each call (the window may take it away meanwhile). A
    // launch that could not start its workers returned 128 above and calls none. A launch that answers 128
    // below because a worker failed calls it all the same: its workers ran and the progress display numbered
    // them by these keys. Not told that they ended, it would keep their numbers under the addresses of ply
    // stacks that are freed here, and a later worker whose ply stack gets one of those addresses would be
    // shown under a dead thread's number.
    for (TFFMThreadParams& slot : Slots)
        if (TProgressCallback hook = ProgressCallback) hook(nullptr, PlyStackThreadKey(slot.RootCopy->PlyStack));
    // A mate a worker proved stands, also when a stop of the launching thread ended the launch: a stopped
    // step answers no mate, never mate, so the worker's true rests on a search that ran to its end. Answering
    // 0 for it would give the node the verdict "no mate" that no search made, only the stop: a stop must read
    // as neither mate nor no mate (this project's rule), and a node above that takes the 0 as searched
    // refutes a mating line with it.
    if (mate) return FFMMateProved;
    // A worker that failed (its step threw, or its values named no step) proved nothing about its moves: the
    // launch answers 128 and the node searches them all itself. This project's rule: a thrown error never
    // reads as "no mate". Read as a result 0, as the error's result once was, it would answer "no mate" for
    // the worker's moves, a refutation no search made: in an exact pass a key among those moves would be lost.
    if (failed) return IsThreadStopped(B) ? 0 : FFMThreadsNotStarted;
    return 0;
}

} // namespace

std::atomic<TFFMStepChooser> FFMWorkerStepChooser{&SelectFFMWorkerStep};

TFFMThreadParams::~TFFMThreadParams()
{
    // A worker still waiting for the go leaves at once; the thread ends before the slot and its boards go.
    u8 created = FFMSlotCreated;
    if (State.compare_exchange_strong(created, FFMSlotCancelled, std::memory_order_seq_cst)) State.notify_all();
    if (Thread.IsStarted()) Thread.Join();
    if (RootCopy && RootCopy->PlyStack) RootCopy->ReleasePlyStack();
    // The moves belong to the launcher's table: only the pointer goes.
    Moves = nullptr;
    MoveCount = 0;
}

u32 FindMateMultithreadingLevelThreadProcFFM(TFFMThreadParams& slot)
{
    // A yielding poll, as the core-search workers wait: the atomic wait of the Windows runtime can miss its
    // wake-up, which left a worker waiting for ever and its launcher with it.
    while (slot.State.load(std::memory_order_acquire) == FFMSlotCreated) std::this_thread::yield();
    if (slot.State.load(std::memory_order_acquire) == FFMSlotCancelled) return 1;
    // The thread marks itself running as it starts its work.
    slot.State.exchange(FFMSlotRunning, std::memory_order_seq_cst);
    bool mate = false, failed = false;
    try {
        if (!slot.Board) throw std::logic_error("FindForcedMate worker without a board");
        TChessboard& board = *slot.Board;
        TSearchStateData& d = board.PlyStack->SearchState.Data;
        // The worker's moves log: its first move line opens a file of its own; until then its result and text
        // lines go into the launching thread's file, which stays open until this launcher has ended.
        d.HandOverMode = 2;
        d.HandedOverCount = slot.MoveCount;
        d.HandedOverMoves = slot.Moves;
        d.RootBoard = OutermostAncestor(&board);
        // The slot's values choose the step; values that name none throw, and the worker proved nothing.
        const TFFMStep step = FFMWorkerStepChooser.load(std::memory_order_relaxed)(slot.Values);
        if (!step) throw std::logic_error("FindForcedMate worker without a step");
        mate = step(board, FFMWorkerStepDepth);
    } catch (...) {
        failed = true;
    }
    // A thrown error is marked as a failed slot, not left as a result 0 (this project's rule: a thrown error
    // never reads as "no mate"): read as "no mate", it would refute the worker's moves without a search, and
    // a key among them would be lost.
    if (failed) slot.Failed.store(true, std::memory_order_relaxed);
    // The per-ply value at the node's plies, as the worker's step left it.
    if (slot.Board && slot.Board->PlyStack && slot.Board->PliesLeft < PlyStackSlots)
        slot.Value = slot.Board->PlyStack->SearchState.Data.PerPlyWord[slot.Board->PliesLeft];
    slot.Result = mate && !failed ? FFMMateProved : 0;
    slot.State.exchange(FFMSlotFinished, std::memory_order_seq_cst);
    return 1;
}

void DealFFMMoves(const TMove* moves, u8 count, TFFMThreadParams* const* slots, int threads, TMove* table)
{
    const size_t row = FFMMoveRowLength(count, threads);
    for (int t = 0; t < threads; ++t) {
        slots[t]->MoveCount = 0;
        slots[t]->Moves = table + row * (size_t)t;
    }
    for (int i = 0; i < count; ++i) {
        TFFMThreadParams& slot = *slots[i % threads];
        slot.Moves[slot.MoveCount++] = moves[i];
    }
}

u8 FindForcedMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, u16, const TFFMLaunchValues& values)
{
    TFFMLaunch launch(board, count, moves, values);
    return launch.Run();
}
