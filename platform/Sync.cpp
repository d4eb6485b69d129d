/*
 * Implements the two lock classes on Windows by forwarding to a critical section built in place
 * inside each object's byte array. Elsewhere the header's inline methods do the locking, so only
 * constructors and destructors remain here.
 */
#include "platform/Sync.h"

#ifdef _WIN32
#include <windows.h>

// Both lock classes keep their CRITICAL_SECTION in opaque storage declared without windows.h.
static_assert(sizeof(CRITICAL_SECTION) <= 40, "critical section storage too small");
static_assert(alignof(CRITICAL_SECTION) <= 8, "critical section storage misaligned");

namespace {

// The bytes are a usable critical section only between constructor and destructor. Other threads
// refer to it by address, so a lock object must stay where it was built.
CRITICAL_SECTION* AsSection(unsigned char* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

} // namespace

TPlatformLock::TPlatformLock(uint32_t spinCount)
{
    InitializeCriticalSectionAndSpinCount(AsSection(m_Section), spinCount);
}

TPlatformLock::~TPlatformLock()
{
    DeleteCriticalSection(AsSection(m_Section));
}

void TPlatformLock::Lock()
{
    EnterCriticalSection(AsSection(m_Section));
}

void TPlatformLock::Unlock()
{
    LeaveCriticalSection(AsSection(m_Section));
}

bool TPlatformLock::TryLock()
{
    // Returns at once instead of waiting; the thread already holding the section succeeds again
    // and then owes one more Unlock.
    return TryEnterCriticalSection(AsSection(m_Section)) != FALSE;
}

TPlatformRecursiveLock::TPlatformRecursiveLock(uint32_t spinCount)
{
    InitializeCriticalSectionAndSpinCount(AsSection(m_Section), spinCount);
}

TPlatformRecursiveLock::~TPlatformRecursiveLock()
{
    DeleteCriticalSection(AsSection(m_Section));
}

void TPlatformRecursiveLock::Lock()
{
    EnterCriticalSection(AsSection(m_Section));
}

void TPlatformRecursiveLock::Unlock()
{
    LeaveCriticalSection(AsSection(m_Section));
}

bool TPlatformRecursiveLock::TryLock()
{
    return TryEnterCriticalSection(AsSection(m_Section)) != FALSE;
}

#else

// The spin count has no counterpart in a plain mutex and is ignored here.
TPlatformLock::TPlatformLock(uint32_t) {}
// The mutex member cleans up after itself; no thread may still hold it.
TPlatformLock::~TPlatformLock() = default;
TPlatformRecursiveLock::TPlatformRecursiveLock(uint32_t) {}
TPlatformRecursiveLock::~TPlatformRecursiveLock() = default;

#endif
