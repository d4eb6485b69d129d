// TNodeCounter: the node counter of a problem, which every search thread of its solve adds to at every node.
//
// One shared word would be taken from core to core at every node: with sixteen threads on one problem the
// atomic add of that word was an eighth of the solve's time. So the counter is kept in slots, each on cache
// lines of its own; a thread adds to its own slot (threads are given slots in turn, so that the threads of one
// solve rarely share one), and the counter's value is the sum of the slots, taken modulo 2^64. A thread that
// takes nodes back off it changes its own slot by the difference, and one that sets the counter empties every
// slot and puts the value into its own, so that the sum takes the value asked for: on one thread every value
// read is the one a single word would hold, and the node totals stay the same. Measured side by side (docs/ARCHITECTURE.md, "Shared counters and locks"): the mate in six of
// bench/threads_bench.sh on eight threads' settings, 2.52 s with one word, 2.33 s with the slots. The test
// NodeCounter.OnOneThreadEveryValueIsThatOfOneWord keeps the values, NodeCounter.TwoThreadsCountInTwoSlots
// the slots.
#pragma once
#include <algorithm>
#include <atomic>

#include "core/Types.h"

// The slot of the calling thread (0 .. TNodeCounter::Slots - 1), given at the thread's first use.
u32 NodeCounterSlotOfThread();

class TNodeCounter {
public:
    static constexpr u32 Slots = 16;

    TNodeCounter() = default;
    TNodeCounter(const TNodeCounter&) = delete;
    TNodeCounter& operator=(const TNodeCounter&) = delete;

    void fetch_add(u64 n, std::memory_order order = std::memory_order_relaxed)
    {
        Slot[NodeCounterSlotOfThread()].Value.fetch_add(n, order);
    }
    // A sum below zero reads as 0: it is reached only when one thread takes its nodes back while another sets
    // the counter lower (a probe's end puts back the value from its start), which on one word would have been
    // stopped at 0.
    u64 load(std::memory_order order = std::memory_order_seq_cst) const
    {
        const u64 sum = RawSum(order);
        return (i64)sum < 0 ? 0 : sum;
    }
    // The counter's value becomes `value`; returns the value before. Every slot is exchanged for 0 and the
    // value put into the caller's own slot, so that, as with one word, every node counted before the exchange
    // is dropped, other threads' included, and a node counted after it stays.
    u64 exchange(u64 value)
    {
        u64 before = 0;
        for (TSlot& s : Slot) before += s.Value.exchange(0);
        Slot[NodeCounterSlotOfThread()].Value.fetch_add(value);
        return (i64)before < 0 ? 0 : before;
    }
    void store(u64 value) { (void)exchange(value); }
    TNodeCounter& operator=(u64 value)
    {
        store(value);
        return *this;
    }
    // Takes `own` nodes back off the counter, never below zero.
    void TakeBack(u64 own)
    {
        if (own == 0) return;
        const u64 before = load();
        Slot[NodeCounterSlotOfThread()].Value.fetch_sub(std::min(before, own));
    }

    // The nodes held in one slot (for the checks that the threads' counts stay apart).
    u64 SlotValue(u32 slot) const { return Slot[slot % Slots].Value.load(); }

private:
    u64 RawSum(std::memory_order order) const
    {
        u64 sum = 0;
        for (const TSlot& s : Slot) sum += s.Value.load(order);
        return sum;
    }

    // A line pair of its own: the processor fetches lines in pairs, and two threads adding to the two lines
    // of one pair would still take them from each other.
    struct alignas(128) TSlot {
        std::atomic<u64> Value{0};
    };
    TSlot Slot[Slots];
};
