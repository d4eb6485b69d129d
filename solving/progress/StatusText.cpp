#include "solving/progress/StatusText.h"

#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressHover.h"

namespace {
std::wstring StatusText;
// What made the status text, when it is of the program's own wording; under the status text's lock.
std::function<std::wstring()> StatusTextMaker;

void ReplaceStatusText(const std::wstring& text)
{
    StatusText = text;
    // The panel shows only this text until the next full progress update.
    ProgressDisplay.bStatusOnly = 1;
    ProgressDisplay.bPassTextHovered = 0;
    ProgressDisplay.PassTextRect = TPanelBox{};
    ProgressDisplay.MoveLines.clear();
    RefreshHoveredThreadLine();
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
    StatusTextMaker = nullptr;
    ReplaceStatusText(text);
}

void SetStatusTextInLanguage(std::function<std::wstring()> make)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    StatusTextMaker = std::move(make);
    ReplaceStatusText(StatusTextMaker ? StatusTextMaker() : std::wstring());
}

void RemakeStatusTextInLanguage()
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    // Only the words change: what the panel shows beside the text stays as the last update left it.
    if (StatusTextMaker) StatusText = StatusTextMaker();
}

std::wstring GetStatusText()
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    return StatusText;
}
