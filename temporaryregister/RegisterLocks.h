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

// A small non-zero number unique to the calling thread for the lifetime of the process, handed out in turn:
// it picks the thread's reader slot (below) and the owner of a table's stripes. Numbers in turn spread the
// threads of a solve over all the slots; the system's thread ids (multiples of 4 on Windows) would put them
// into a quarter of the slots and give back part of the slots' measured gain.
// Inline, since every look-up asks for it: the number is given out once per thread, the first time.
u32 AssignRegisterThreadId();
inline thread_local u32 RegisterThreadIdOfCaller = 0;
inline u32 GetRegisterThreadId()
{
    const u32 id = RegisterThreadIdOfCaller;
    return id != 0 ? id : AssignRegisterThreadId();
}
// The system's id of the calling thread (non-zero): the exclusive holder of a TRecursiveRWSpinLock.
u32 GetLockOwnerThreadId();

// The shared holders of a lock that every search node takes shared, counted per thread slot: one count that
// every thread raises and lowers at every look-up is taken from core to core each time, and the threads of a
// solve wait for each other there even when no writer ever comes (the temporary register's Lock, taken
// shared by every look-up: the mate in six of bench/threads_bench.sh on eight threads' settings, 1.54 s with
// one count, 1.31 s with the slots). A writer waits until every slot is 0. The test
// RecursiveRWSpinLock.WriterWaitsForTheReadersOfEverySlot keeps the writer's wait, and
// RecursiveRWSpinLock.ReadersOfTwoThreadsCountInSlotsOfTheirOwn the slots.
struct TLockReaderSlots {
    static constexpr u32 Count = 16;
    struct alignas(128) TSlot {
        std::atomic<i32> Readers{0};
    };
    TSlot Slot[Count];

    std::atomic<i32>& OfCaller() { return Slot[GetRegisterThreadId() % Count].Readers; }
    bool AnyReader() const
    {
        for (const TSlot& s : Slot)
            if (s.Readers.load() > 0) return true;
        return false;
    }
};

struct TRecursiveRWSpinLock {
    std::atomic<u32> Locked{0};          // 1 while a thread holds the lock exclusively
    u32 Recursion = 0;                   // extra exclusive acquisitions; touched only by the owner
    std::atomic<i32> WritersWaiting{0};  // threads that hold Locked and wait for readers to leave
    std::atomic<i32> Readers{0};         // shared holders (those of every slot, when the lock has slots)
    std::atomic<u32> OwnerThread{0};     // GetLockOwnerThreadId() of the exclusive holder, 0 when none
    // Set once, before any thread takes the lock, for the locks the search takes shared at every node.
    TLockReaderSlots* ReaderSlots = nullptr;

    TRecursiveRWSpinLock() = default;
    ~TRecursiveRWSpinLock() { delete ReaderSlots; }
    TRecursiveRWSpinLock(const TRecursiveRWSpinLock&) = delete;
    TRecursiveRWSpinLock& operator=(const TRecursiveRWSpinLock&) = delete;

    // Counts the shared holders per thread slot from now on; called before the lock is first taken.
    void CountReadersPerThread()
    {
        if (!ReaderSlots) ReaderSlots = new TLockReaderSlots;
    }
    // The count a shared holder on the calling thread raises.
    std::atomic<i32>& ReaderCount() { return ReaderSlots ? ReaderSlots->OfCaller() : Readers; }
    bool HasReaders() const { return Readers.load() > 0 || (ReaderSlots && ReaderSlots->AnyReader()); }

    bool IsHeldExclusivelyByCaller() const
    {
        return Locked.load() != 0 && OwnerThread.load(std::memory_order_relaxed) == GetLockOwnerThreadId();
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
    // The count this holder raised (the calling thread's slot), lowered again by Release.
    std::atomic<i32>* Count = nullptr;
};

// The way in of a free lock that no writer waits for, in the order of the full protocol: the reader counts
// itself and goes in when the lock is still free; otherwise it takes its count back and waits as
// AcquireSharedSpinLockWaiting does (which also lets in the exclusive owner itself).
inline void AcquireSharedSpinLock(TSharedSpinLockGuard& guard, TRecursiveRWSpinLock& lock)
{
    if (lock.Locked.load() == 0 && lock.WritersWaiting.load() == 0) {
        std::atomic<i32>& readers = lock.ReaderCount();
        readers.fetch_add(1);
        if (lock.Locked.load() == 0) {
            guard.Lock = &lock;
            guard.Count = &readers;
            return;
        }
        readers.fetch_sub(1);
    }
    AcquireSharedSpinLockWaiting(guard, lock);
}

inline void ReleaseSharedSpinLock(TSharedSpinLockGuard& guard)
{
    TRecursiveRWSpinLock* lock = guard.Lock;
    if (!lock) return;
    guard.Lock = nullptr;
    guard.Count->fetch_sub(1);
}

// The locks of a register table's buckets, in groups ("stripes"): a look-up or an insertion holds the stripe
// of its bucket only, so that the search threads of a solve look up and insert in parallel as long as they
// work in different stripes, and an operation on the whole table (a clear, a rebuild, a removal, a save)
// holds every stripe. Beside the table's TableLock, which those whole-table operations take first.
//
// One lock for the whole table, held exclusively by every insertion, let no look-up in while any thread
// inserted: with sixteen search threads the threads spent a third of their time waiting for each other there.
// With the stripes, the mate in six of bench/threads_bench.sh on eight threads' settings takes 1.54 s, against
// 2.33 s with the one lock (docs/ARCHITECTURE.md, "Shared counters and locks").
// The test TemporaryRegisterStripes.OnlyTheSameStripeWaitsForAnInsertion keeps the stripes.
//
// The thread that holds every stripe may look up and insert in the same table meanwhile (a repaint sent
// from a clear reads the register on that thread), as the owner of TableLock may take it again.
class TRegisterStripeLocks {
public:
    static constexpr u32 Count = 256;

    TRegisterStripeLocks() = default;
    TRegisterStripeLocks(const TRegisterStripeLocks&) = delete;
    TRegisterStripeLocks& operator=(const TRegisterStripeLocks&) = delete;

    // The stripe of a bucket: a table of fewer buckets than stripes keeps all of them in stripe 0, so that
    // one bucket never lies in two stripes. Read from `Mask`, which only a holder of every stripe changes.
    u32 StripeOf(u32 hash, u32 mask) const { return hash & mask; }
    u32 Mask() const { return m_Mask.load(std::memory_order_acquire); }
    // Called with every stripe held, after the bucket count changed.
    void SetBucketCount(u32 bucketCount) { m_Mask.store(bucketCount >= Count ? Count - 1 : 0, std::memory_order_release); }

    // True when the calling thread holds every stripe.
    bool IsHeldWhollyByCaller() const { return m_WholeOwner.load(std::memory_order_relaxed) == GetRegisterThreadId(); }
    bool IsAnyHeld() const;

    // The free stripe is taken inline; a held one sends the caller to the out-of-line wait.
    void LockStripe(u32 stripe)
    {
        std::atomic<u32>& held = m_Stripes[stripe].Held;
        if (held.load(std::memory_order_relaxed) == 0 && held.exchange(1, std::memory_order_acquire) == 0) return;
        LockStripeWaiting(stripe);
    }
    void UnlockStripe(u32 stripe) { m_Stripes[stripe].Held.store(0, std::memory_order_release); }
    // In stripe order; the holder of every stripe may take them again (counted).
    void LockAll();
    void UnlockAll();

private:
    void LockStripeWaiting(u32 stripe);

    struct alignas(64) TStripe {
        std::atomic<u32> Held{0};
    };
    TStripe m_Stripes[Count];
    std::atomic<u32> m_Mask{0};
    std::atomic<u32> m_WholeOwner{0};
    u32 m_WholeRecursion = 0;
};

// Holds the stripe of one bucket of a table for a look-up or an insertion; nothing when the calling thread
// holds every stripe already. The mask is read again once the stripe is held: a rebuild that changed the
// bucket count meanwhile sends the caller to the stripe of the new count.
class [[nodiscard]] TRegisterStripeGuard {
public:
    TRegisterStripeGuard(TRegisterStripeLocks& locks, u32 hash) : m_Locks(&locks)
    {
        if (locks.IsHeldWhollyByCaller()) return;
        for (;;) {
            const u32 mask = locks.Mask();
            const u32 stripe = locks.StripeOf(hash, mask);
            locks.LockStripe(stripe);
            if (locks.Mask() == mask) {
                m_Stripe = (i32)stripe;
                return;
            }
            locks.UnlockStripe(stripe);
        }
    }
    ~TRegisterStripeGuard() { Release(); }
    TRegisterStripeGuard(const TRegisterStripeGuard&) = delete;
    TRegisterStripeGuard& operator=(const TRegisterStripeGuard&) = delete;

    void Release()
    {
        if (m_Stripe >= 0) m_Locks->UnlockStripe((u32)m_Stripe);
        m_Stripe = -1;
    }

private:
    TRegisterStripeLocks* m_Locks;
    i32 m_Stripe = -1;
};

// Holds every stripe of a table for as long as it lives.
class [[nodiscard]] TRegisterAllStripesGuard {
public:
    explicit TRegisterAllStripesGuard(TRegisterStripeLocks& locks) : m_Locks(locks) { locks.LockAll(); }
    ~TRegisterAllStripesGuard() { m_Locks.UnlockAll(); }
    TRegisterAllStripesGuard(const TRegisterAllStripesGuard&) = delete;
    TRegisterAllStripesGuard& operator=(const TRegisterAllStripesGuard&) = delete;

private:
    TRegisterStripeLocks& m_Locks;
};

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
