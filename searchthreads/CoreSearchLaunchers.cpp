// The launchers of the core search's multithreading levels: a node's moves dealt round-robin to worker
// threads, each with a copy of the node in a ply stack of its own.
//
// Stops between the launcher and its workers go through each worker's own stop level, never through the
// problem's shared solve state: a mate in one worker, or a stop of the launching thread (from outside,
// from a launcher above it, or its own stop), sets the stop level of every worker still running; a pause
// aimed at the launching thread, or a hold of it, holds them, and a skip aimed at it is passed on
// (searchthreads/LauncherRequests.h). A worker launched in turn polls its thread the same way, so a stop
// reaches the whole subtree, and the user's stop and pause requests stay in the shared state untouched by
// the launchers. A sibling stop written into the shared state (stop, target the worker, then run again once
// it ended) would overwrite a pause or a skip the user asked for meanwhile, which would be lost, and would
// keep every other launcher spinning while it stands; a stop level is the worker's own and costs neither.
#include "searchthreads/FindMateLaunchers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FindMate.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "searchthreads/LauncherRequests.h"
#include "searchthreads/WorkerContext.h"
#include "search/searchstate/WorkerThreads.h"

namespace {

constexpr int MaxLauncherThreads = 64;

enum : u8 { SlotFinished = 0, SlotRunning = 1, SlotCancelled = 254, SlotCreated = 255 };

struct TFindMateThreadParams {
    std::unique_ptr<TChessboard> RootCopy;
    TChessboard* Board = nullptr;
    u8 Result = SlotNotRun;
    std::atomic<u16> Value{0};
    std::atomic<u8> State{SlotCreated};
    // The search threw, or the slot named no search: nothing proved.
    std::atomic<bool> Failed{false};
    u32 ThreadId = 0;  // the worker thread's id, filled when the thread is created
    u8 LogMoves = 0;   // with the mode, chooses the worker's search
    u32 Mode = SM_SOLVE;
    u16 ContextNumber = 65535;
    u8 MoveCount = 0;
    TMove Moves[256];
    TPlatformThread Thread;

    ~TFindMateThreadParams()
    {
        // The thread reads the slot: it ends before the slot and its boards go.
        if (Thread.IsStarted()) Thread.Join();
        if (RootCopy) RootCopy->ReleasePlyStack();
    }
};

TChessboard* OutermostAncestor(TChessboard* board)
{
    while (board->Parent) board = board->Parent;
    return board;
}

// The search the slot's mode and moves-log byte choose.
TSearchResult RunSlotSearch(const TFindMateThreadParams& slot, TChessboard& board)
{
    const bool log = slot.LogMoves != 0;
    switch (slot.Mode) {
    case SM_SOLVE: return log ? FindMate<SM_SOLVE, true>(board, true) : FindMate<SM_SOLVE, false>(board, true);
    case SM_DEFENCEROOT: return log ? FindMate<SM_DEFENCEROOT, true>(board, true) : FindMate<SM_DEFENCEROOT, false>(board, true);
    case SM_DEFENCE: return log ? FindMate<SM_DEFENCE, true>(board, true) : FindMate<SM_DEFENCE, false>(board, true);
    // A mode without a search is the worker's failure, never its result 0: "no mate" for moves no search
    // tried would refute them (a thrown error or a search that did not run never reads as "no mate").
    default: throw std::logic_error("core-search worker without a search for its mode");
    }
}

// The thread's exit code is 1 on every path.
u32 FindMateMultithreadingLevelThreadProc(TFindMateThreadParams& slot)
{
    while (slot.State.load(std::memory_order_acquire) == SlotCreated) std::this_thread::yield();
    if (slot.State.load(std::memory_order_acquire) == SlotCancelled) return 1;
    // The thread marks itself running as it starts its work; every write of the state is an atomic exchange.
    slot.State.exchange(SlotRunning, std::memory_order_seq_cst);
    TChessboard& board = *slot.Board;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    TSearchResult result = SR_NOMATE;
    try {
        // The worker's moves log: its first move line opens a file of its own; until then its result and text
        // lines go into the launching thread's file, which stays open until this launcher has ended.
        d.HandOverMode = 2;
        d.HandedOverCount = slot.MoveCount;
        d.HandedOverMoves = slot.Moves;
        d.RootBoard = OutermostAncestor(&board);
        result = RunSlotSearch(slot, board);
    } catch (...) {
        slot.Failed.store(true, std::memory_order_relaxed);
    }
    slot.Value.exchange(d.PerPlyWord[board.PliesLeft], std::memory_order_relaxed);
    slot.Result = (u8)result;
    // No solve state to put back at the end: no node of the worker writes the problem's shared solve state
    // for its own thread, so there is no reset flag to pass on. A thread stops itself with its own mark
    // (OwnStop): written into the shared state, its stop would end other threads' moves and overwrite the
    // user's pause or skip, a request lost.
    slot.State.exchange(SlotFinished, std::memory_order_seq_cst);
    return 1;
}

template <int Mode, bool LogMoves>
class TCoreSearchLauncher {
public:
    TCoreSearchLauncher(TChessboard& board, u8 count, TMove* moves)
        : B(board), S(board.PlyStack->SearchState.Data), Count(count), Moves(moves)
    {
    }
    ~TCoreSearchLauncher()
    {
        for (TFindMateThreadParams& slot : Slots) {
            u8 created = SlotCreated;
            slot.State.compare_exchange_strong(created, SlotCancelled, std::memory_order_seq_cst);
        }
        StopAll();
    }

    TSearchResult Run();

private:
    bool CreateSlots(u16 threads, u64 base);
    void StopAll()
    {
        for (TFindMateThreadParams& slot : Slots)
            if (slot.RootCopy && slot.State.load(std::memory_order_acquire) != SlotFinished)
                slot.RootCopy->PlyStack->SearchState.Data.StopLevel.store(2, std::memory_order_release);
    }
    // Holds (or lets go on) every worker not stopped; a stop level of 2 stays.
    void SetHold(bool hold)
    {
        for (TFindMateThreadParams& slot : Slots) {
            if (!slot.RootCopy) continue;
            u8 expected = hold ? 0 : 1;
            slot.RootCopy->PlyStack->SearchState.Data.StopLevel.compare_exchange_strong(expected, hold ? 1 : 0, std::memory_order_acq_rel);
        }
    }
    bool AnyMate() const;
    void Collect();

    TChessboard& B;
    TSearchStateData& S;
    const u8 Count;
    TMove* Moves;
    std::deque<TFindMateThreadParams> Slots;
};

template <int Mode, bool LogMoves>
bool TCoreSearchLauncher<Mode, LogMoves>::CreateSlots(u16 threads, u64 base)
{
    const TThreadPriority priority = WorkerThreadPriority(B.Problem->ThreadPriority);
    const size_t stack = WorkerStackSize(B.RootPliesLeft);
    try {
        // One thread at a time: its slot, its copy of the node, its share, its thread (which waits in the
        // created state until every thread exists).
        for (u16 t = 0; t < threads; ++t) {
            TFindMateThreadParams& slot = Slots.emplace_back();
            slot.ContextNumber = (u16)(base + t);
            slot.Board = CloneWorkerContext(slot.RootCopy, *S.RootBoard, B, slot.ContextNumber);
            slot.LogMoves = LogMoves;
            slot.Mode = Mode;
            for (int m = t; m < Count; m += threads) slot.Moves[slot.MoveCount++] = Moves[m];
            TFindMateThreadParams* p = &slot;
            if (!slot.Thread.Start([p] { (void)FindMateMultithreadingLevelThreadProc(*p); }, stack, priority)) throw std::bad_alloc();
            slot.ThreadId = (u32)slot.Thread.GetThreadId();
        }
    } catch (...) {
        // The threads already created leave without searching; each ends before its slot goes.
        for (TFindMateThreadParams& slot : Slots) slot.State.exchange(SlotCancelled, std::memory_order_seq_cst);
        Slots.clear();
        return false;
    }
    return true;
}

template <int Mode, bool LogMoves>
bool TCoreSearchLauncher<Mode, LogMoves>::AnyMate() const
{
    for (const TFindMateThreadParams& slot : Slots)
        if (slot.State.load(std::memory_order_acquire) == SlotFinished && slot.Result == SR_MATE && !slot.Failed.load(std::memory_order_relaxed))
            return true;
    return false;
}

// A wait for all that does not wait (all ended: the final collection), then a wait for any of 1 ms, after each
// time-out a look at the requests above (a stop of the launching thread, a skip that ends its node, a pause or
// hold passed on), and the worker the wait names taken in: its mate, or a mate another ended worker proved,
// stops the others. All of them at once, through their stop levels (see the head of this file): stopped one
// at a time, each waited for, the last would run on long after the 100 ms a stop may take.
template <int Mode, bool LogMoves>
void TCoreSearchLauncher<Mode, LogMoves>::Collect()
{
    TPlatformThread* open[MaxLauncherThreads];
    size_t slotOf[MaxLauncherThreads];
    size_t remaining = 0;
    for (size_t k = 0; k < Slots.size(); ++k) {
        open[remaining] = &Slots[k].Thread;
        slotOf[remaining++] = k;
    }
    bool held = false, stop = false;
    bool running[MaxLauncherThreads] = {};
    const TLauncherWorkers workers{Slots.front().ContextNumber, (int)Slots.size(), running};
    const auto lookAtRequests = [&] {
        int t = 0;
        for (TFindMateThreadParams& slot : Slots) running[t++] = slot.State.load(std::memory_order_acquire) != SlotFinished;
        // The user's pause and skip aimed at the launching thread alone are passed on to its workers.
        if (IsThreadStopped(B) || RouteLauncherSkip(B, workers)) return true;
        const bool hold = IsLauncherHeld(B);
        if (hold != held) SetHold(hold);
        held = hold;
        return false;
    };
    stop = WaitForWorkersUntilAMate(open, slotOf, remaining, lookAtRequests, [&](size_t slot) {
        const TFindMateThreadParams& ended = Slots[slot];
        return (ended.Result == SR_MATE && !ended.Failed.load(std::memory_order_relaxed)) || AnyMate();
    });
    if (stop) {
        StopAll();
        WaitForAllThreads(open, remaining, kInfiniteWait);
    }
    ReclaimLauncherSkip(B, workers);
}

template <int Mode, bool LogMoves>
TSearchResult TCoreSearchLauncher<Mode, LogMoves>::Run()
{
    if (Count == 0 || IsThreadStopped(B)) return SR_NOMATE;
    const u16 plies = B.PliesLeft;
    // The workers copy the node out of its slot of the ply stack: each searches the board in its clone's
    // snapshot of the node's plies + 1. A node built elsewhere (not in that slot) would give them a wrong board
    // copy, whatever board that slot last held, and their answer would be for another position; a slot index
    // past the ply stack, or a line without a root board (dereferenced for each worker's root copy), would
    // crash. Such a node searches its moves itself.
    if (plies + 1 >= PlyStackSlots || &B != &B.PlyStack->Snapshots[plies + 1] || !S.RootBoard) return SR_THREADSNOTRUN;
    // One thread to give starts one worker, as any other count does.
    u16 threads = (u16)std::min<u32>({(u32)Count, GetChildThreadCountLimit(B), (u32)MaxLauncherThreads});
    // No thread at all (a thread cap of 0): the collection reads the first worker's slot, which would not
    // exist, a crash.
    if (threads == 0) return SR_THREADSNOTRUN;
    // Context numbers are 16-bit and 65535 addresses every thread: a node whose block of numbers would not
    // fit is searched by the node itself, so that two threads never share a number.
    const u64 base = GetChildThreadIndexBase(B);
    if (base == 0) return SR_THREADSNOTRUN;
    // Each worker's count of skip cuts starts from the node's as it stands now (its clone copies it): only what
    // a worker adds to it is new for the node.
    const u32 skipCutsAtLaunch = S.SkipCutsMet;
    if (!CreateSlots(threads, base)) return SR_THREADSNOTRUN;
    for (TFindMateThreadParams& slot : Slots) slot.State.exchange(SlotRunning, std::memory_order_seq_cst);
    Collect();

    bool mate = false, failed = false, ownStop = false;
    TSearchResult best = SR_NOMATE;
    u16 bound = 0;
    for (TFindMateThreadParams& slot : Slots) {
        slot.Thread.Join();
        S.SkipCutsMet += slot.RootCopy->PlyStack->SearchState.Data.SkipCutsMet - skipCutsAtLaunch;
        if (slot.Failed.load(std::memory_order_relaxed)) {
            failed = true;
            continue;
        }
        // A worker that stopped itself (its line decided elsewhere) answered no mate without searching its
        // moves to the end. Folded with the others, that answer would give the node a "no mate" its search
        // never made (in an exact pass, a key lost); the line is the node's line too, so
        // the node's thread stops with it, and a stopped search is no verdict.
        if (slot.RootCopy->PlyStack->SearchState.Data.OwnStop) ownStop = true;
        const TSearchResult r = (TSearchResult)slot.Result;
        if (r == SR_MATE) mate = true;
        // A repetition's value joins the bound, and the bound is the highest position that a worker's line
        // returned to, not the lowest: the node's answer holds only in a line that passes through every one
        // of them. The lowest would let the nodes between it and the highest close the repetition and store
        // a no-mate in the register as if it held for their positions whatever line reaches them, where the
        // repetition of the higher position refuted the move only in this line (a key lost to the register).
        if (r == SR_REPETITION) bound = std::max<u16>(bound, slot.Value.load(std::memory_order_relaxed));
        best = std::min<TSearchResult>(best, r);
    }
    if (TProgressCallback hook = ProgressCallback)
        for (TFindMateThreadParams& slot : Slots) hook(nullptr, PlyStackThreadKey(slot.RootCopy->PlyStack));
    // A mate a worker found stands even when the node's own thread was stopped meanwhile: a stopped search never
    // answers mate, so the worker's mate was proved. Answered as 0 under the stop, the proved mate would be
    // thrown away: when this node was the last one the Black node above needed (every other reply mated
    // already), that node and the first move above it are proved, and under a stop for all threads, which ends
    // the solve, the solve worker (which keeps the result of a stopped move only when it is a mate) would
    // report no key for that first move: a lost key.
    if (mate) return SR_MATE;
    if (ownStop) StopOwnThread(B);
    // A stop of the node's own thread ends the launch with no mate, whatever the workers' other answers: the
    // callers read the stop and take no verdict from a stopped node (this project's stop rule: a stop never
    // reads as "mate" or "no mate"). Folded, the answers of workers cut short by the stop would also leave a
    // repetition bound on the ply below that no finished search found.
    if (IsThreadStopped(B)) return SR_NOMATE;
    // A worker that failed proved nothing about its moves: the node searches them all itself.
    if (failed) return SR_THREADSNOTRUN;
    if (best == SR_REPETITION) S.PerPlyWord[plies - 1] = bound;
    return best;
}

} // namespace

template <int Mode, bool LogMoves>
TSearchResult FindMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, bool)
{
    TCoreSearchLauncher<Mode, LogMoves> launcher(board, count, moves);
    return launcher.Run();
}

// One launcher per mode and logging form. The nodes of the best-defence analysis (SM_DEFENCEROOT and
// SM_DEFENCE) run only while the problem's defence-analysis flag is set, and a node with that flag (or the
// continuation-analysis flag) set does not split its moves over threads (FindMate's SplitOverThreads): their
// launchers stand ready for the node that asks.
template TSearchResult FindMateMultithreadingLevel<SM_SOLVE, false>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<SM_SOLVE, true>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<SM_DEFENCEROOT, false>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<SM_DEFENCEROOT, true>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<SM_DEFENCE, false>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<SM_DEFENCE, true>(TChessboard&, u8, TMove*, bool);
