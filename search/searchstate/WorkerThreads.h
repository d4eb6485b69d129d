// What every worker thread of the multithreaded search gets: a stack that grows with the plies of the
// problem, and the problem's thread priority.
#pragma once
#include <algorithm>
#include <cstddef>

#include "core/Types.h"
#include "platform/Threads.h"

// 2 KB per ply of the search root, at least 1 MiB: every ply of a line holds a node frame.
inline size_t WorkerStackSize(u16 rootPlies) { return std::max<size_t>((size_t)rootPlies * 2048, (size_t)1 << 20); }

// The problem keeps its priority as a Windows thread-priority value (-15 idle ... 2 highest, 15 time-critical).
inline TThreadPriority WorkerThreadPriority(i32 value)
{
    if (value <= -15) return TThreadPriority::Idle;
    if (value <= -2) return TThreadPriority::Lowest;
    if (value == -1) return TThreadPriority::BelowNormal;
    if (value == 0) return TThreadPriority::Normal;
    if (value == 1) return TThreadPriority::AboveNormal;
    if (value >= 15) return TThreadPriority::TimeCritical;
    return TThreadPriority::Highest;
}
