/*
 * Holds the one status text behind a recursive lock; setting it also switches the panel to that
 * text alone.
 */
#include "solving/progress/StatusText.h"

#include "solving/progress/ProgressDisplay.h"

namespace {
std::wstring StatusText;

// The caller must hold the status lock, as the text and display state change together.
void ReplaceStatusText(const std::wstring& text)
{
    StatusText = text;
    // The panel shows only this text until the next full progress update.
    ProgressDisplay.bStatusOnly = 1;
    ProgressDisplay.bPassTextHovered = 0;
    ProgressDisplay.MoveLines.clear();
}
}  // namespace

TPlatformRecursiveLock& GetStatusTextLock()
{
    static TPlatformRecursiveLock lock;
    return lock;
}

void SetStatusText(const std::wstring& text)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    ReplaceStatusText(text);
}

std::wstring GetStatusText()
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    // The copy is made before the guard releases the lock.
    return StatusText;
}
