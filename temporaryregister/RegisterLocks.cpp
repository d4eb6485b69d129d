#include "temporaryregister/RegisterLocks.h"

#include <thread>

#include "platform/Threads.h"

namespace {

// Tries before the waiters start yielding: long enough for the short sections of a busy search.
constexpr int SpinTries = 64000;
// Reads of the reader count by a writer that holds the lock before it starts yielding.
constexpr int ReaderWaitReads = 64001;

std::atomic<u32> NextThreadNumber{1};

// Gives up the rest of the time slice: Sleep(0) under Windows. Elsewhere a zero sleep returns at once without
// giving way to another thread, so the thread yields instead.
void YieldTimeSlice()
{
#ifdef _WIN32
    SleepMilliseconds(0);
#else
    std::this_thread::yield();
#endif
}

enum class TTry { Failed, Acquired, Reentered };

TTry TryAcquireExclusive(TRecursiveRWSpinLock& lock, u32 self)
{
    u32 expected = 0;
    if (lock.Locked.load(std::memory_order_relaxed) == 0 && lock.Locked.compare_exchange_strong(expected, 1)) {
        lock.OwnerThread.store(self, std::memory_order_relaxed);
        return TTry::Acquired;
    }
    if (lock.OwnerThread.load(std::memory_order_relaxed) == self) {
        ++lock.Recursion;
        return TTry::Reentered;
    }
    return TTry::Failed;
}

template <class TCondition>
void WaitWhile(TCondition condition, int tries = SpinTries)
{
    for (int i = 0; i < tries && condition(); ++i) {
    }
    while (condition()) YieldTimeSlice();
}

} // namespace

u32 AssignRegisterThreadId()
{
    RegisterThreadIdOfCaller = NextThreadNumber.fetch_add(1, std::memory_order_relaxed);
    return RegisterThreadIdOfCaller;
}

u32 GetLockOwnerThreadId()
{
    // The system's id of the thread, asked once per thread (on Linux it is a system call).
    thread_local const u32 id = (u32)GetOwnThreadId();
    return id;
}

void AcquireExclusiveSpinLock(TExclusiveSpinLockGuard& guard, TRecursiveRWSpinLock& lock)
{
    const u32 self = GetLockOwnerThreadId();
    guard.Lock = &lock;
    TTry result = TTry::Failed;
    for (int i = 0; i < 2 * SpinTries && result == TTry::Failed; ++i) result = TryAcquireExclusive(lock, self);
    while (result == TTry::Failed) {
        YieldTimeSlice();
        result = TryAcquireExclusive(lock, self);
    }
    // A re-entry does not wait for readers: they left when the lock was first taken, and the only reader
    // that may be in now is this thread itself, which would otherwise wait for itself.
    if (result == TTry::Reentered) return;
    // Readers that came in before the lock was taken must leave first; new readers give way to us.
    lock.WritersWaiting.fetch_add(1);
    WaitWhile([&] { return lock.HasReaders(); }, ReaderWaitReads);
    lock.WritersWaiting.fetch_sub(1);
}

void ReleaseExclusiveSpinLock(TExclusiveSpinLockGuard& guard)
{
    TRecursiveRWSpinLock* lock = guard.Lock;
    if (!lock) return;
    guard.Lock = nullptr;
    if (lock->Recursion > 0) {
        --lock->Recursion;
        return;
    }
    lock->OwnerThread.store(0, std::memory_order_relaxed);
    lock->Locked.store(0, std::memory_order_release);
}

void AcquireSharedSpinLockWaiting(TSharedSpinLockGuard& guard, TRecursiveRWSpinLock& lock)
{
    const u32 self = GetLockOwnerThreadId();
    guard.Lock = &lock;
    auto ownedBySelf = [&] {
        return lock.Locked.load() != 0 && lock.OwnerThread.load(std::memory_order_relaxed) == self;
    };
    if (!ownedBySelf()) {
        WaitWhile([&] { return lock.WritersWaiting.load() > 0; });
        WaitWhile([&] { return lock.Locked.load() > 0; });
    }
    std::atomic<i32>& readers = lock.ReaderCount();
    guard.Count = &readers;
    for (;;) {
        readers.fetch_add(1);
        if (lock.Locked.load() == 0 || ownedBySelf()) return;
        readers.fetch_sub(1);
        while (lock.Locked.load() > 0) YieldTimeSlice();
    }
}

bool TRegisterStripeLocks::IsAnyHeld() const
{
    for (const TStripe& s : m_Stripes)
        if (s.Held.load() != 0) return true;
    return false;
}

void TRegisterStripeLocks::LockStripeWaiting(u32 stripe)
{
    // The inline first try was the loop's try 0.
    std::atomic<u32>& held = m_Stripes[stripe].Held;
    for (int i = 1;; ++i) {
        if (held.load(std::memory_order_relaxed) == 0 && held.exchange(1, std::memory_order_acquire) == 0) return;
        if (i >= SpinTries) YieldTimeSlice();
    }
}

void TRegisterStripeLocks::LockAll()
{
    const u32 self = GetRegisterThreadId();
    if (m_WholeOwner.load(std::memory_order_relaxed) == self) {
        ++m_WholeRecursion;
        return;
    }
    for (u32 i = 0; i < Count; ++i) LockStripe(i);
    m_WholeOwner.store(self, std::memory_order_relaxed);
}

void TRegisterStripeLocks::UnlockAll()
{
    if (m_WholeRecursion > 0) {
        --m_WholeRecursion;
        return;
    }
    m_WholeOwner.store(0, std::memory_order_relaxed);
    for (u32 i = Count; i-- > 0;) UnlockStripe(i);
}
