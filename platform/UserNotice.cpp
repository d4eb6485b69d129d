/*
 * Passes each notice to one process-wide atomic hook, or else to stderr.
 */
#include "platform/UserNotice.h"

#include <atomic>
#include <cstdio>

#include "platform/TextUtils.h"

namespace {
std::atomic<TUserNoticeHook> NoticeHook{nullptr};
}

TUserNoticeHook SetUserNoticeHook(TUserNoticeHook hook) { return NoticeHook.exchange(hook); }

void ShowUserNotice(const std::wstring& caption, const std::wstring& text)
{
    // One load serves both test and call, so a concurrent reset cannot slip between.
    if (const TUserNoticeHook hook = NoticeHook.load()) {
        hook(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
}
