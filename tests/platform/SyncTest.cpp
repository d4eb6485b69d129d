/*
 * Checks the platform locks with real threads: mutual exclusion under load, TryLock against a lock
 * held elsewhere, and repeated locking by one holder. Atomics order the steps between threads, so
 * the outcomes do not depend on sleeps or timing.
 */
#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Sync.h"
#include "platform/Threads.h"

namespace {

// Unprotected read-modify-write steps that lose counts unless the lock excludes the other threads.
template <class TLock>
long CountUnderContention(TLock& lock, int threads, int rounds)
{
    // Volatile forces a real load and store each round; otherwise the compiler could merge the
    // loop into one addition and hide lost updates.
    volatile long counter = 0;
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<TPlatformThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.push_back(std::make_unique<TPlatformThread>());
        bool bStarted = workers.back()->Start(
            [&] {
                ready.fetch_add(1);
                // Holds each worker until all have arrived, so that their loops overlap.
                while (ready.load() < threads) {
                }
                for (int i = 0; i < rounds; ++i) {
                    TPlatformLockGuard guard(lock);
                    // Without the lock, two threads could both read 7 and both store 8, losing one
                    // count.
                    long value = counter;
                    counter = value + 1;
                }
            },
            256 * 1024, TThreadPriority::Normal);
        EXPECT_TRUE(bStarted);
    }
    for (auto& worker : workers)
        EXPECT_TRUE(worker->Join());
    return counter;
}

} // namespace

TEST(PlatformLock, ExcludesOtherThreadsUnderContention)
{
    TPlatformLock lock(4000);
    EXPECT_EQ(CountUnderContention(lock, 4, 50000), 4 * 50000);
    TPlatformRecursiveLock recursive;
    EXPECT_EQ(CountUnderContention(recursive, 4, 50000), 4 * 50000);
}

TEST(PlatformLock, TryLockFailsWhileAnotherThreadHoldsIt)
{
    TPlatformLock lock;
    // 0 means not yet locked, 1 that the holder has the lock, 2 that it may let go.
    std::atomic<int> step{0};
    TPlatformThread holder;
    ASSERT_TRUE(holder.Start([&] {
        TPlatformLockGuard guard(lock);
        step = 1;
        while (step.load() != 2) {
        }
    }));
    while (step.load() != 1) {
    }
    EXPECT_FALSE(lock.TryLock());
    step = 2;
    ASSERT_TRUE(holder.Join());
    ASSERT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(PlatformLock, RecursiveLockCanBeTakenAgainByItsHolder)
{
    TPlatformRecursiveLock lock;
    TPlatformLockGuard outer(lock);
    {
        TPlatformLockGuard inner(lock);
        EXPECT_TRUE(lock.TryLock());
        // Undoes only the TryLock above; the inner guard then releases its own level, leaving the
        // outer one.
        lock.Unlock();
    }
    // Starts as true so that a body that never ran would fail the check.
    std::atomic<bool> bOtherGotIt{true};
    TPlatformThread other;
    ASSERT_TRUE(other.Start([&] {
        bOtherGotIt = lock.TryLock();
        if (bOtherGotIt)
            lock.Unlock();
    }));
    ASSERT_TRUE(other.Join());
    EXPECT_FALSE(bOtherGotIt.load()) << "still held once by this thread";
}
