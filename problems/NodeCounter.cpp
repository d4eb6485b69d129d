/*
 * Deals each calling thread a lasting slot number in turn.
 */
#include "problems/NodeCounter.h"

namespace {
std::atomic<u32> NextNodeCounterSlot{0};
}

u32 NodeCounterSlotOfThread()
{
    // The seventeenth caller draws 16, sharing slot 0.
    thread_local const u32 slot = NextNodeCounterSlot.fetch_add(1, std::memory_order_relaxed) % TNodeCounter::Slots;
    return slot;
}
