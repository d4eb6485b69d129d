// Hooks through which the registers reach the window system; the GUI installs them at start-up.
// Portable code calls no window function itself: without a hook a message goes to the standard error
// stream and a repaint is skipped.
#pragma once
#include <atomic>
#include <string>

// Repaints the main window at once (invalidate, then paint). Installed once the main window exists;
// clearing a large register calls it now and then so that the progress display stays alive.
using TRegisterRepaintHook = void (*)();
// Shows a message to the user (a message box with an OK button) and returns when it is closed.
using TRegisterMessageHook = void (*)(const std::wstring& text, const std::wstring& caption);

extern std::atomic<TRegisterRepaintHook> RegisterRepaintHook;
extern std::atomic<TRegisterMessageHook> RegisterMessageHook;

void ShowRegisterMessage(const std::wstring& text, const std::wstring& caption);
void RepaintMainWindowForRegister();
bool IsRegisterRepaintAvailable();
