// Waits of the thread tests. They wait for an event or a count, never for a stretch of wall time: a slow or
// busy machine only makes them wait longer. A wait for something that never comes is ended by the test run's
// time limit, which reports the program as failed.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

// Returns once done() holds; done() is asked again every millisecond.
template <class TDone>
void WaitUntil(TDone done)
{
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Waits until a count that a pause or a hold should stop comes to a standstill: true once it stood still over
// a whole sampling step, false once it has moved more than `allowance` past `from` (the work no pause held).
// The threads of a search answer a pause at their next poll, within a few nodes, so a count that goes on far
// beyond the allowance belongs to a thread that was not held, however slow the machine.
template <class TRead>
bool WaitUntilCountStandsStill(TRead read, uint64_t from, uint64_t allowance)
{
    uint64_t last = read();
    for (;;) {
        // A count may also fall back a little: a search that takes its own probe nodes back off a shared
        // counter as the probe ends. Only a rise past the allowance is work that no pause held.
        if (last > from && last - from > allowance) return false;
        // A running search counts thousands of nodes in a step; a slow machine may only make the count stand
        // still early, which proves nothing either way but fails nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const uint64_t now = read();
        if (now == last) return true;
        last = now;
    }
}

// Waits until a count that a pause or a hold should stop stands still over a whole sampling step; false when it
// still moved after `bound`, the mark of a thread that was never held. A hold of nested launchers' workers goes
// from each launcher to its own workers at the launcher's next poll, and each of hundreds of threads answers it
// only once it gets a processor again: on a busy machine no count of nodes bounds what they search meanwhile.
template <class TRead>
bool WaitUntilCountComesToRest(TRead read, std::chrono::seconds bound = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    uint64_t last = read();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const uint64_t now = read();
        if (now == last) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        last = now;
    }
}
