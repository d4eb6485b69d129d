/*
 * Keeps one process-wide status text, written and read under a recursive lock that is created on
 * first use.
 */
#include "solving/StatusText.h"


namespace {
std::wstring StatusText;
}  // namespace

TPlatformRecursiveLock& GetStatusTextLock()
{
    static TPlatformRecursiveLock lock;
    return lock;
}

void SetStatusText(const std::wstring& text)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    StatusText = text;
}

std::wstring GetStatusText()
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    // The copy is made before the guard releases the lock.
    return StatusText;
}
