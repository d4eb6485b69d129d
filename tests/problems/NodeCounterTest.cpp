// The problem's node counter, kept in slots per thread: its values are those of one shared word.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "problems/NodeCounter.h"

namespace {

// Every operation of the search on one thread, side by side with a single word that does the same, the
// reference the counter's slots must agree with at every step.
TEST(NodeCounter, OnOneThreadEveryValueIsThatOfOneWord)
{
    TNodeCounter counter;
    u64 word = 0;
    struct TStep {
        char Op;  // a add, x exchange, t take back, s store
        u64 Value;
    };
    const TStep steps[] = {{'a', 5}, {'a', 1000}, {'x', 200}, {'a', 7}, {'t', 150}, {'t', 1000}, {'a', 3},
                           {'s', 0}, {'a', 12}, {'x', 4}, {'t', 0}, {'a', 1ull << 40}, {'t', 1}};
    for (const TStep& step : steps) {
        switch (step.Op) {
        case 'a':
            counter.fetch_add(step.Value);
            word += step.Value;
            break;
        case 'x':
            EXPECT_EQ(counter.exchange(step.Value), word);
            word = step.Value;
            break;
        case 't':
            counter.TakeBack(step.Value);
            word -= std::min(word, step.Value);  // never below zero
            break;
        case 's':
            counter = step.Value;
            word = step.Value;
            break;
        }
        EXPECT_EQ(counter.load(), word) << step.Op << " " << step.Value;
    }
}

// Nodes added by many threads at once are all counted; a thread that sets the counter or takes its own nodes
// back changes the sum by exactly what it asks, and the sum never reads below zero.
TEST(NodeCounter, ManyThreadsAddEveryNode)
{
    TNodeCounter counter;
    constexpr int Threads = 24;  // more threads than slots: some share one
    constexpr u64 Adds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (u64 i = 0; i < Adds; ++i) counter.fetch_add(1);
            counter.fetch_add(10);
            counter.TakeBack(10);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter.load(), Threads * Adds);
    std::thread other([&] { EXPECT_EQ(counter.exchange(100), Threads * Adds); });
    other.join();
    EXPECT_EQ(counter.load(), 100u);
    // Another thread took the counter down below this thread's own nodes: taking them back stops at 0.
    counter.fetch_add(50);
    std::thread lower([&] { counter.store(20); });
    lower.join();
    counter.TakeBack(50);
    EXPECT_EQ(counter.load(), 0u);
    counter.fetch_add(3);
    EXPECT_EQ(counter.load(), 3u);
}

// The nodes of two threads go to two slots, one each, and the counter is their exact sum: one word that both
// threads add to would be taken from core to core at every node.
TEST(NodeCounter, TwoThreadsCountInTwoSlots)
{
    TNodeCounter counter;
    u32 slots[2] = {0, 0};
    const u64 nodes[2] = {5, 7};
    for (int i = 0; i < 2; ++i) {
        std::thread t([&, i] {
            slots[i] = NodeCounterSlotOfThread();
            counter.fetch_add(nodes[i]);
        });
        t.join();
    }
    ASSERT_NE(slots[0], slots[1]);
    EXPECT_EQ(counter.SlotValue(slots[0]), nodes[0]);
    EXPECT_EQ(counter.SlotValue(slots[1]), nodes[1]);
    EXPECT_EQ(counter.load(), nodes[0] + nodes[1]);
}

} // namespace
