// The status text of the solving control: the one line block that the progress panel shows under the board.
// Any thread may set it; the painting reads it under the same lock.
#pragma once
#include <functional>
#include <string>

#include "platform/Sync.h"

TPlatformRecursiveLock& GetStatusTextLock();
// Replaces the status text (and marks the progress panel for repainting).
void SetStatusText(const std::wstring& text);
// A copy of the status text, taken under its lock.
std::wstring GetStatusText();
// Sets the status text from a maker of the program's own wording, which is asked again when the language
// changes; the next SetStatusText forgets it (a text of the engine or of a solve stays as it was written).
void SetStatusTextInLanguage(std::function<std::wstring()> make);
// The language changed: a status text that came from a maker is made again in the new language.
void RemakeStatusTextInLanguage();
