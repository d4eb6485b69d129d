// Locks of the registers and of the search caches.
//
// TRecursiveRWSpinLock is a reader-writer spin lock: every search thread probes the register under it
// shared, insertions take it exclusively. Short waits spin without a system call; only after tens of
// thousands of tries does a waiter yield its time slice. The exclusive owner may take the lock again,
// exclusively or shared, without waiting. A thread must never ask for the exclusive lock while it holds
// the same lock shared: it would wait for itself.
//
// TCriticalSectionGuard is a scoped holder of a critical section (a recursive platform lock).
#pragma once
#include <atomic>

#include "core/Types.h"
#include "platform/Sync.h"

// A small non-zero number unique to the calling thread for the lifetime of the process; no system call
// after the first use on a thread.
u32 GetRegisterThreadId();

struct TRecursiveRWSpinLock {
    std::atomic<u32> Locked{0};          // 1 while a thread holds the lock exclusively
    u32 Recursion = 0;                   // extra exclusive acquisitions; touched only by the owner
    std::atomic<i32> WritersWaiting{0};  // threads that hold Locked and wait for readers to leave
    std::atomic<i32> Readers{0};         // shared holders
    std::atomic<u32> OwnerThread{0};     // GetRegisterThreadId() of the exclusive holder, 0 when none

    TRecursiveRWSpinLock() = default;
    TRecursiveRWSpinLock(const TRecursiveRWSpinLock&) = delete;
    TRecursiveRWSpinLock& operator=(const TRecursiveRWSpinLock&) = delete;

    bool IsHeldExclusivelyByCaller() const
    {
        return Locked.load() != 0 && OwnerThread.load(std::memory_order_relaxed) == GetRegisterThreadId();
    }
};

class TExclusiveSpinLockGuard;
class TSharedSpinLockGuard;

void AcquireExclusiveSpinLock(TExclusiveSpinLockGuard& guard, TRecursiveRWSpinLock& lock);
void ReleaseExclusiveSpinLock(TExclusiveSpinLockGuard& guard);
// The shared pair is inline: the search takes it around every register look-up. Only a lock that is held or
// wanted exclusively sends the caller to the out-of-line wait.
inline void AcquireSharedSpinLock(TSharedSpinLockGuard& guard, TRecursiveRWSpinLock& lock);
inline void ReleaseSharedSpinLock(TSharedSpinLockGuard& guard);
void AcquireSharedSpinLockWaiting(TSharedSpinLockGuard& guard, TRecursiveRWSpinLock& lock);

// Guards hold a pointer to the lock while it is held (null otherwise) and release it on every exit path.
class [[nodiscard]] TExclusiveSpinLockGuard {
public:
    TExclusiveSpinLockGuard() = default;
    explicit TExclusiveSpinLockGuard(TRecursiveRWSpinLock& lock) { AcquireExclusiveSpinLock(*this, lock); }
    ~TExclusiveSpinLockGuard() { Release(); }
    TExclusiveSpinLockGuard(const TExclusiveSpinLockGuard&) = delete;
    TExclusiveSpinLockGuard& operator=(const TExclusiveSpinLockGuard&) = delete;

    void Release() { ReleaseExclusiveSpinLock(*this); }
    bool IsHolding() const { return Lock != nullptr; }

    TRecursiveRWSpinLock* Lock = nullptr;
};

class [[nodiscard]] TSharedSpinLockGuard {
public:
    TSharedSpinLockGuard() = default;
    explicit TSharedSpinLockGuard(TRecursiveRWSpinLock& lock) { AcquireSharedSpinLock(*this, lock); }
    ~TSharedSpinLockGuard() { Release(); }
    TSharedSpinLockGuard(const TSharedSpinLockGuard&) = delete;
    TSharedSpinLockGuard& operator=(const TSharedSpinLockGuard&) = delete;

    void Release() { ReleaseSharedSpinLock(*this); }
    bool IsHolding() const { return Lock != nullptr; }

    TRecursiveRWSpinLock* Lock = nullptr;
};

// The way in of a free lock that no writer waits for, in the order of the full protocol: the reader counts
// itself and goes in when the lock is still free; otherwise it takes its count back and waits as
// AcquireSharedSpinLockWaiting does (which also lets in the exclusive owner itself).
inline void AcquireSharedSpinLock(TSharedSpinLockGuard& guard, TRecursiveRWSpinLock& lock)
{
    if (lock.Locked.load() == 0 && lock.WritersWaiting.load() == 0) {
        lock.Readers.fetch_add(1);
        if (lock.Locked.load() == 0) {
            guard.Lock = &lock;
            return;
        }
        lock.Readers.fetch_sub(1);
    }
    AcquireSharedSpinLockWaiting(guard, lock);
}

inline void ReleaseSharedSpinLock(TSharedSpinLockGuard& guard)
{
    TRecursiveRWSpinLock* lock = guard.Lock;
    if (!lock) return;
    guard.Lock = nullptr;
    lock->Readers.fetch_sub(1);
}

// Windows critical sections are re-entrant; so is this one on every platform.
using TCriticalSection = TPlatformRecursiveLock;

class [[nodiscard]] TCriticalSectionGuard {
public:
    TCriticalSectionGuard(TCriticalSection& section, bool enterNow) : Section(&section)
    {
        if (enterNow) Lock();
    }
    ~TCriticalSectionGuard()
    {
        while (Count > 0) Leave();
    }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

    void Lock()
    {
        Section->Lock();
        ++Count;
    }
    // Leaves only when the guard holds the section.
    void Unlock()
    {
        if (Count >= 1) Leave();
    }
    void Leave()
    {
        --Count;
        Section->Unlock();
    }

    i32 Count = 0;
    TCriticalSection* Section;
};

// Sequentially consistent read of a shared 32-bit count (the register's TableCount).
inline u32 AtomicLoadU32(const std::atomic<u32>& value) { return value.load(std::memory_order_seq_cst); }
