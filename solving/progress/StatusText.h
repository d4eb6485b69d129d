// The status text of the solving control: the one line block that the progress panel shows under the board.
// Any thread may set it; the painting reads it under the same lock.
#pragma once
#include <string>

#include "platform/Sync.h"

TPlatformRecursiveLock& GetStatusTextLock();
// Replaces the status text (and marks the progress panel for repainting).
void SetStatusText(const std::wstring& text);
// A copy of the status text, taken under its lock.
std::wstring GetStatusText();
