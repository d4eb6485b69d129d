/*
 * Holds the process-wide hook pointers, null until set, and calls through four of them. Each call
 * loads its pointer once into a local and tests that copy, so a hook cleared by another thread in
 * between cannot lead to a call through null.
 */
#include "temporaryregister/RegisterHooks.h"

#include <cstdio>

#include "platform/TextUtils.h"

std::atomic<TRegisterRepaintHook> RegisterRepaintHook{nullptr};
std::atomic<TRegisterMainWindowHook> RegisterMainWindowHook{nullptr};
std::atomic<TRegisterMessageHook> RegisterMessageHook{nullptr};
std::atomic<TRegisterClipboardHook> RegisterClipboardHook{nullptr};
std::atomic<TBoardSafeModeHook> BoardSafeModeHook{nullptr};

void ShowRegisterMessage(const std::wstring& text, const std::wstring& caption, TRegisterMessageIcon icon, bool ownedByMainWindow)
{
    if (const TRegisterMessageHook hook = RegisterMessageHook.load()) {
        hook(text, caption, icon, ownedByMainWindow);
        return;
    }
    // Icon and owner have no meaning on a stream, so only caption and text are printed.
    std::fprintf(stderr, "%s: %s\n", WideToAnsi(caption).c_str(), WideToAnsi(text).c_str());
}

void CopyRegisterTextToClipboard(const std::string& text)
{
    if (const TRegisterClipboardHook hook = RegisterClipboardHook.load()) hook(text);
}

void RepaintMainWindowForRegister()
{
    if (const TRegisterRepaintHook hook = RegisterRepaintHook.load()) hook();
}

bool IsRegisterRepaintAvailable()
{
    // The answer holds only for this moment, so RepaintMainWindowForRegister tests its hook again.
    if (RegisterRepaintHook.load() == nullptr) return false;
    const TRegisterMainWindowHook windowExists = RegisterMainWindowHook.load();
    return windowExists != nullptr && windowExists();
}
