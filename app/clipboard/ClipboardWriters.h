// Writing text to the clipboard: 8-bit text (CF_TEXT) and UTF-16 text (CF_UNICODETEXT). The clipboard is opened
// without an owner and closed before returning. False when the clipboard could not be written.
#pragma once
#include <string>

bool CopyTextToClipboard(const std::string& text);
bool CopyWideTextToClipboard(const std::wstring& text);
