// Messages for the user from code that must not open windows itself (portable code, worker threads).
// The program installs a hook that shows a message box; without one the notice goes to the standard error stream.
#pragma once
#include <string>

using TUserNoticeHook = void (*)(const std::wstring& caption, const std::wstring& text);

// Returns the hook that was installed before.
TUserNoticeHook SetUserNoticeHook(TUserNoticeHook hook);
void ShowUserNotice(const std::wstring& caption, const std::wstring& text);
