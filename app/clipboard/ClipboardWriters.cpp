/*
 * Copies a text with its terminating zero into movable global memory and hands that memory to the
 * clipboard; the two public functions differ only in the format and the byte count.
 */
#include "app/clipboard/ClipboardWriters.h"

#include <windows.h>

#include <cstring>

namespace {

bool PutOnClipboard(UINT format, const void* data, size_t bytes)
{
    // The memory is filled before the clipboard is opened and emptied, so a failed allocation
    // leaves the old contents in place.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, data, bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool stored = SetClipboardData(format, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);  // the clipboard owns the memory only once it took it
    return stored;
}

}  // namespace

bool CopyTextToClipboard(const std::string& text) { return PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1); }

bool CopyWideTextToClipboard(const std::wstring& text)
{
    return PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
