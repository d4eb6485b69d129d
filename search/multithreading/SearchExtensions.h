// The routines of the layer above the search (search/threads) that the search nodes call: the launchers that
// deal a node's moves to worker threads.
//
// search/threads installs them before the program entry (its install source is compiled into every program that
// links it). While an entry is null the search answers as if the layer had nothing to offer: no thread was
// started, and the node searches its moves itself - slower, never a different answer.
#pragma once
#include <atomic>

#include "core/Chessboard.h"
#include "search/nodes/SearchResult.h"

constexpr int SearchModeCount = 3;  // SM_SOLVE, SM_DEFENCEROOT, SM_DEFENCE

// (board, move count, moves, register flag): 1 when a worker found a mate, else the smallest worker result;
// SR_THREADSNOTRUN when no thread started.
using TFindMateLauncher = TSearchResult (*)(TChessboard& board, u8 count, TMove* moves, bool flag);

struct TSearchExtensions {
    std::atomic<TFindMateLauncher> FindMateLaunchers[SearchModeCount][2];  // [mode][moves log]
};

extern TSearchExtensions SearchExtensions;

template <int Mode, bool LogMoves>
inline TSearchResult LaunchFindMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, bool flag)
{
    const TFindMateLauncher launcher = SearchExtensions.FindMateLaunchers[Mode][LogMoves].load(std::memory_order_relaxed);
    if (!launcher) return SR_THREADSNOTRUN;
    return launcher(board, count, moves, flag);
}
