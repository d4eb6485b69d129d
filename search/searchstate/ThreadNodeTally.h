// Taking a probe's own nodes back off the problem's shared node counter.
#pragma once
#include <algorithm>
#include <atomic>

#include "core/Types.h"

// The nodes this thread has added to its problems' node counters: a probe whose nodes are not the solve's
// work takes its own share back off the shared counter, leaving the other threads' counts alone.
extern constinit thread_local u64 ThreadNodeTally;

// Takes this thread's nodes since `tally` (a value of ThreadNodeTally read before the probe) back off the
// shared counter, never below zero, and puts the tally back. The other threads' counts stay as they are:
// the counter is only ever changed by read-modify-write steps, never overwritten.
// Takes `own` nodes back off the shared counter, never below zero, by compare-and-swap.
inline void TakeNodesBack(std::atomic<u64>& counter, u64 own)
{
    u64 current = counter.load(std::memory_order_relaxed);
    while (own != 0 &&
           !counter.compare_exchange_weak(current, current - std::min(current, own), std::memory_order_relaxed)) {
    }
}

inline void TakeBackOwnNodes(std::atomic<u64>& counter, u64 tally)
{
    TakeNodesBack(counter, ThreadNodeTally - tally);
    ThreadNodeTally = tally;
}
