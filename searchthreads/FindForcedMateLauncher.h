// The launcher of the FindForcedMate steps: a node's White moves dealt round-robin to worker threads,
// each running the very step instance that called the launcher on a copy of the node in a ply stack of
// its own, over its share of the moves.
//
// The slot carries the six values of the calling instance, by which the worker picks its step
// (SelectFFMWorkerStep): for every instance of the dispatch's grid that is the calling instance itself.
// Values without a row (the deep levels' entry step, quicker-mate depth -11, among them) fail every worker,
// and the calling node searches its moves itself.
#pragma once
#include <atomic>
#include <memory>

#include "core/Chessboard.h"
#include "platform/Threads.h"
#include "search/boardfacts/SearchExtensions.h"

constexpr int FFMMaxLauncherThreads = 64;

// Slot states: created (the worker waits), cancelled (the worker leaves untouched), running, finished.
enum : u8 { FFMSlotFinished = 0, FFMSlotRunning = 1, FFMSlotCancelled = 254, FFMSlotCreated = 255 };
// Result of a slot whose worker has not run.
constexpr u8 FFMSlotNotRun = 254;

// The slot of one FindForcedMate worker thread. It does not move while its thread runs (the launcher keeps
// the slots in a deque), and the thread is joined before the slot and its boards go.
struct TFFMThreadParams {
    std::unique_ptr<TChessboard> RootCopy;  // owner of the worker's ply stack
    TChessboard* Board = nullptr;           // the worker's copy of the node, in that ply stack
    u8 Result = FFMSlotNotRun;              // 1 mate proved, 0 none; written before the state goes to finished
    u16 Value = 0;                          // the worker's per-ply value at the node's plies (the launcher of these
                                            // steps reads none: its workers answer only mate or no mate)
    std::atomic<u8> State{FFMSlotCreated};
    std::atomic<bool> Failed{false};        // the step threw, or the slot names no step: nothing proved (the
                                            // launch answers 128: a thrown error never reads as "no mate")
    u32 ThreadId = 0;                       // the worker thread's id, filled when the thread is created; not read
    u16 ContextNumber = 65535;
    u8 MoveCount = 0;
    TMove* Moves = nullptr;                 // the worker's share: one row of the launcher's move table, not owned
    TPlatformThread Thread;
    TFFMLaunchValues Values;                // the six values (a new slot's start values)

    // A new slot's state is stored by an atomic exchange, as every later write of it.
    TFFMThreadParams() { State.exchange(FFMSlotCreated, std::memory_order_seq_cst); }
    TFFMThreadParams(const TFFMThreadParams&) = delete;
    TFFMThreadParams& operator=(const TFFMThreadParams&) = delete;
    ~TFFMThreadParams();
};

// The thread body of a worker: waits for the go (or the cancel), hands the share over to its ply stack,
// runs the step the slot's values choose with depth 32767 and writes the result; values that name no step
// and whatever the step throws end as a failed slot, never as "no mate". The exit code is 1 on every path.
u32 FindMateMultithreadingLevelThreadProcFFM(TFFMThreadParams& slot);

// The entries a row of the move table needs for each of `threads` slots to take its share of `count` moves.
inline size_t FFMMoveRowLength(u8 count, int threads) { return threads > 0 ? ((size_t)count + (size_t)threads - 1) / (size_t)threads : 0; }

// Deals `count` moves round-robin over `threads` slots: slot k gets moves k, k + threads, ... in the
// caller's order, in row k of `table` (threads rows of FFMMoveRowLength entries, owned by the caller), which
// its moves field then points at.
void DealFFMMoves(const TMove* moves, u8 count, TFFMThreadParams* const* slots, int threads, TMove* table);

// How a worker finds its step from its slot's values: SelectFFMWorkerStep, unless a test stands in steps of
// its own. A null step fails the worker as values that name no step do.
using TFFMStepChooser = TFFMStep (*)(const TFFMLaunchValues& values);
extern std::atomic<TFFMStepChooser> FFMWorkerStepChooser;

// The launcher the search calls (installed as SearchExtensions.FindForcedMateLauncher): see TFFMLauncher.
u8 FindForcedMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, u16 depth, const TFFMLaunchValues& values);
