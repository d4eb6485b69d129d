// Locks of the platform layer: Win32 critical sections with a spin count, a plain mutex elsewhere.
//
// The engine's locks guard short sections that many worker threads hit at once; spinning a little before
// sleeping in the kernel pays there. windows.h stays out of this header: the critical section lives in
// opaque storage of the right size (checked in Sync.cpp).
#pragma once

#include <cstdint>

#ifndef _WIN32
#include <mutex>
#endif

inline constexpr uint32_t kDefaultLockSpinCount = 4000;

// Not re-entrant: a thread must not take it twice (outside Windows that would deadlock).
class TPlatformLock {
public:
    explicit TPlatformLock(uint32_t spinCount = kDefaultLockSpinCount);
    ~TPlatformLock();
    TPlatformLock(const TPlatformLock&) = delete;
    TPlatformLock& operator=(const TPlatformLock&) = delete;

#ifdef _WIN32
    void Lock();
    void Unlock();
    bool TryLock();
#else
    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
    bool TryLock() { return m_Mutex.try_lock(); }
#endif

    // The standard names, so that std::unique_lock and std::condition_variable_any accept it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
#ifdef _WIN32
    alignas(8) unsigned char m_Section[40];
#else
    std::mutex m_Mutex;
#endif
};

// May be taken again by the thread that holds it; each Lock needs its Unlock.
class TPlatformRecursiveLock {
public:
    explicit TPlatformRecursiveLock(uint32_t spinCount = kDefaultLockSpinCount);
    ~TPlatformRecursiveLock();
    TPlatformRecursiveLock(const TPlatformRecursiveLock&) = delete;
    TPlatformRecursiveLock& operator=(const TPlatformRecursiveLock&) = delete;

#ifdef _WIN32
    void Lock();
    void Unlock();
    bool TryLock();
#else
    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
    bool TryLock() { return m_Mutex.try_lock(); }
#endif

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
#ifdef _WIN32
    alignas(8) unsigned char m_Section[40];
#else
    std::recursive_mutex m_Mutex;
#endif
};

// Holds a lock for the lifetime of the guard.
template <class TLock>
class [[nodiscard]] TPlatformLockGuard {
public:
    explicit TPlatformLockGuard(TLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~TPlatformLockGuard() { m_Lock.Unlock(); }
    TPlatformLockGuard(const TPlatformLockGuard&) = delete;
    TPlatformLockGuard& operator=(const TPlatformLockGuard&) = delete;

private:
    TLock& m_Lock;
};
