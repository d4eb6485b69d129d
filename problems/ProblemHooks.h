// Points where the problem files meet the window system. The shell installs them at start-up; the
// portable code calls no window function itself. Without a hook nothing is watched and a question
// is answered No.
#pragma once
#include <functional>
#include <string>

struct TProblemFileHooks {
    // Closes the change notification on the open file's folder, so that the program's own write is
    // not reported as a change made by another program.
    std::function<void()> StopWatchingProblemFile;
    // Records the open file's last-write time and watches its folder again.
    std::function<void()> WatchProblemFile;
    // A Yes/No question box with the question icon, owned by the window; true for Yes.
    std::function<bool(void* owner, const std::wstring& text, const std::wstring& caption)> AskYesNo;
};

extern TProblemFileHooks ProblemFileHooks;
