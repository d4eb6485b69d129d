#include "app/state/ClipboardText.h"

#include <windows.h>

#include <cstring>

#include "app/model/BoardTexts.h"
#include "app/state/ShellState.h"
#include "platform/LanguageTexts.h"

namespace {

void Inform(const std::wstring& text, UINT icon = MB_ICONINFORMATION)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | icon);
}

// Hands a block of `bytes` bytes to the clipboard in the format; the clipboard is closed on every path.
void PutOnClipboard(const void* data, size_t bytes, UINT format)
{
    if (!OpenClipboard(nullptr)) {
        Inform(BoardText(TBoardText::OperationFailed));
        return;
    }
    if (!EmptyClipboard()) {
        CloseClipboard();
        Inform(BoardText(TBoardText::OperationFailed));
        return;
    }
    // A moveable block: the clipboard takes only moveable memory for its data (a fixed block handed to
    // SetClipboardData is not a valid clipboard handle).
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block) GlobalFree(block);
        CloseClipboard();
        Inform(BoardText(TBoardText::OperationFailed));
        return;
    }
    std::memcpy(target, data, bytes);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block)) {
        CloseClipboard();
        GlobalFree(block);
        Inform(BoardText(TBoardText::OperationFailed));
        return;
    }
    CloseClipboard();
}

}  // namespace

void CopyTextToClipboard(const std::string& text) { PutOnClipboard(text.c_str(), text.size() + 1, CF_TEXT); }

void CopyWideTextToClipboard(const std::wstring& text)
{
    PutOnClipboard(text.c_str(), (text.size() + 1) * sizeof(wchar_t), CF_UNICODETEXT);
}
