// The worker threads of the multithreaded solve driver and the job list they share.
//
// Every open White first move of the root is a job. A worker takes the open job of the lowest level (the
// number of passes started on it), relaxes its own special heuristics up to that level, searches the
// move below the root on its own board copy and ply stack, and records the outcome in the job list. A job
// whose search ended doubtful stays open and is taken again by a worker with heuristics relaxed further.
#pragma once
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "core/Chessboard.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "search/searchstate/FoundKeyMoves.h"

// Job results besides SR_MATE, SR_NOMATE and SR_DOUBTFUL (a job is open while its result is negative).
constexpr i8 JobNotSearched = -2;

// The shared first-move jobs of one multithreaded solve; the vectors are parallel, and read and written
// only under Lock.
struct TSolveJobs {
    std::vector<TMove> Moves;
    std::vector<i8> Results;
    std::vector<u8> Takers;
    std::vector<u8> Levels;
    TPlatformLock Lock{64000};

    void Reset(const TMove* moves, u8 count);
    bool IsOpen(size_t i) const { return Results[i] < 0; }
};

// Worker results.
enum : u32 { WorkerRunning = 0, WorkerFoundKey = 1, WorkerEnded = 2 };

struct TSolverThreadContext {
    std::unique_ptr<TChessboard> Board;  // the worker's copy of the root, with a ply stack of its own
    TChessboard* Root = nullptr;
    TSolveJobs* Jobs = nullptr;
    u64 ThreadIndex = 0;
    std::atomic<u32> Result{WorkerRunning};
    TKeyMoveList Found;                  // in order of finding
    std::exception_ptr Error;            // what ended the worker early, if anything
    TPlatformThread Thread;

    TSolverThreadContext() { Found.bUnique = false; }
    ~TSolverThreadContext();
};

// A fresh context for the root: a board copy with a clone of the root's ply stack (throws on failure).
void InitSolverThreadContext(TSolverThreadContext& context, TChessboard& root, TSolveJobs& jobs, u16 index, u16 threads);

// The thread body: runs the jobs until none is left for this worker.
void SolveMultithreadedWorkerThreadProc(TSolverThreadContext& context);
// True when this worker found a key move.
template <bool LogMoves>
bool SolveThreadBody(TSolverThreadContext& context);

// The running minimum over the open jobs of (level - takers), starting at 255; 255 when none is open.
u8 GetLowestPendingJobLevel(TSolveJobs& jobs);
