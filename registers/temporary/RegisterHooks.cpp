/*
 * Passes register messages and repaint requests to the installed hooks, and still works when there
 * are none.
 */
#include "registers/temporary/RegisterHooks.h"

#include <cstdio>

#include "platform/TextUtils.h"

std::atomic<TRegisterRepaintHook> RegisterRepaintHook{nullptr};
std::atomic<TRegisterMessageHook> RegisterMessageHook{nullptr};

void ShowRegisterMessage(const std::wstring& text, const std::wstring& caption)
{
    // Loaded once into a local, so that the pointer tested is the one called even if the hook is
    // cleared in between.
    if (const TRegisterMessageHook hook = RegisterMessageHook.load()) {
        hook(text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", WideToAnsi(caption).c_str(), WideToAnsi(text).c_str());
}

void RepaintMainWindowForRegister()
{
    if (const TRegisterRepaintHook hook = RegisterRepaintHook.load()) hook();
}

bool IsRegisterRepaintAvailable() { return RegisterRepaintHook.load() != nullptr; }
