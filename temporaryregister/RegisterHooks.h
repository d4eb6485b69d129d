// Hooks through which the registers reach the window system; the GUI installs them at start-up.
// Portable code calls no window function itself: without a hook a message goes to the standard error
// stream and a repaint is skipped.
#pragma once
#include <atomic>
#include <string>

// Repaints the main window (invalidate, then paint). Installed by the window at start-up, it does nothing while
// there is no main window; clearing a large register calls it now and then so that the progress display stays
// alive.
using TRegisterRepaintHook = void (*)();
// Whether the main window exists. Installed by the window at start-up; without it there is no main window.
using TRegisterMainWindowHook = bool (*)();
// The icon of a register message.
enum class TRegisterMessageIcon : unsigned char { None, Information, Warning, Error };
// Shows a message to the user (a message box with an OK button) and returns when it is closed. It runs on the
// thread that raised the message; the box has no owner window unless `ownedByMainWindow`.
using TRegisterMessageHook = void (*)(const std::wstring& text, const std::wstring& caption, TRegisterMessageIcon icon,
                                      bool ownedByMainWindow);
// Puts an ANSI text on the clipboard (any thread). Installed by the window at start-up.
using TRegisterClipboardHook = void (*)(const std::string& text);

struct TChessboard;
// Whether the problem of a board (one that has a problem) is solved in safe mode: quick mode is a setting of the
// problem, which lives above the registers. The problems' layer installs it before the program entry; without
// it a board counts as in safe mode.
using TBoardSafeModeHook = bool (*)(const TChessboard& board);

extern std::atomic<TRegisterRepaintHook> RegisterRepaintHook;
extern std::atomic<TRegisterMainWindowHook> RegisterMainWindowHook;
extern std::atomic<TRegisterMessageHook> RegisterMessageHook;
extern std::atomic<TRegisterClipboardHook> RegisterClipboardHook;
extern std::atomic<TBoardSafeModeHook> BoardSafeModeHook;

void ShowRegisterMessage(const std::wstring& text, const std::wstring& caption,
                         TRegisterMessageIcon icon = TRegisterMessageIcon::None, bool ownedByMainWindow = false);
// Without the hook (no window) nothing is copied.
void CopyRegisterTextToClipboard(const std::string& text);
void RepaintMainWindowForRegister();
// True while the main window exists and a repaint hook is installed: only then do the clearing loops repaint
// and lower the counters they were given.
bool IsRegisterRepaintAvailable();
