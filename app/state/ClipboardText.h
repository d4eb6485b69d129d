// Putting a text on the clipboard, in ANSI or in Unicode; a failure is told in a message box and leaves the
// clipboard closed. GUI thread only.
#pragma once
#include <string>

void CopyTextToClipboard(const std::string& text);
void CopyWideTextToClipboard(const std::wstring& text);
