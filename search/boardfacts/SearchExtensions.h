// The routines of the layer above the search (searchthreads) that the search nodes call: the launchers that
// deal a node's moves to worker threads.
//
// searchthreads installs them before the program entry (its install source is compiled into every program that
// links it). While an entry is null the search answers as if the layer had nothing to offer: no thread was
// started, and the node searches its moves itself - slower, never a different answer.
#pragma once
#include <atomic>

#include "core/Chessboard.h"
#include "search/searchstate/SearchResult.h"


// (board, move count, moves, register flag): 1 when a worker found a mate, else the smallest worker result;
// SR_THREADSNOTRUN when no thread started.
using TFindMateLauncher = TSearchResult (*)(TChessboard& board, u8 count, TMove* moves, bool flag);

// A FindForcedMate step instance: (board, depth) -> mate proved.
using TFFMStep = bool (*)(TChessboard& board, u16 depth);

// The FindForcedMate step instance whose level is dealt to worker threads, with its six values: every
// worker runs the instance its six values choose on its share of the moves.
// The six values stand in their slot order, with the start values of a new slot. Values that name no step
// (among them the quicker-mate depths 3, 0 and -11 of the position test's steps and of the deep levels' entry
// step) fail every worker, and the node searches its moves itself.
struct TFFMLaunchValues {
    u8 LogMoves = 0;
    i16 LookForQuickerMateDepth = -9;
    u8 UseTemporaryRegister = 1;
    u8 ThreatLevel = 0;
    u8 VerifyHeuristics = 255;
    u8 CapDepthAfterQueenMove = 0;
};
// (board, move count, moves, depth, instance): FFMMateProved when a worker proved a mate, 0 when every
// worker ended without one (or a stop addresses the thread), FFMThreadsNotStarted when no thread started
// or a worker failed (threw): the node then searches the moves itself (a thrown error read as 0 would be a
// "no mate" for that worker's moves that no search gave, a key lost). Only FFMMateProved is a mate. The
// slot table that cannot be had throws std::bad_alloc to the calling step (no thread exists then).
using TFFMLauncher = u8 (*)(TChessboard& board, u8 count, TMove* moves, u16 depth, const TFFMLaunchValues& values);
constexpr u8 FFMMateProved = 1;
constexpr u8 FFMThreadsNotStarted = 128;

struct TSearchExtensions {
    std::atomic<TFindMateLauncher> FindMateLaunchers[SearchModeCount][2];  // [mode][moves log]
    std::atomic<TFFMLauncher> FindForcedMateLauncher;
};

extern TSearchExtensions SearchExtensions;

template <int Mode, bool LogMoves>
inline TSearchResult LaunchFindMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, bool flag)
{
    const TFindMateLauncher launcher = SearchExtensions.FindMateLaunchers[Mode][LogMoves].load(std::memory_order_relaxed);
    if (!launcher) return SR_THREADSNOTRUN;
    return launcher(board, count, moves, flag);
}

