/*
 * Keeps a count of seconds per problem id in one map, with a single lock around each access.
 * Painters run while that lock is held, so the figure drawn is the one just read or advanced.
 * Formatting and box placement touch no shared state.
 */
#include "solving/progress/SolvingClock.h"

#include <cstdio>
#include <map>

#include "platform/Sync.h"
#include "solving/state/SolvingWindowHooks.h"

std::atomic<uint8_t> bClockRunning{0};

namespace {

TPlatformLock& ClockLock()
{
    // A plain lock (spin count 0): a waiting thread sleeps at once rather than spinning first.
    static TPlatformLock lock(0);
    return lock;
}

std::map<int32_t, uint32_t> ClockSeconds;

}  // namespace

uint8_t ResetClockOfProblem(int32_t problemId)
{
    TPlatformLockGuard<TPlatformLock> guard(ClockLock());
    ClockSeconds[problemId] = 0;
    const TSolvingWindowHooks& hooks = GetSolvingWindowHooks();
    return hooks.IsBatchMode && hooks.IsBatchMode() ? 1 : 0;
}

uint32_t AdvanceClockOfProblem(int32_t problemId, const TClockPainter& paint)
{
    TPlatformLockGuard<TPlatformLock> guard(ClockLock());
    // A missing id starts from 0 here, so a first tick without a reset gives 1.
    const uint32_t seconds = ++ClockSeconds[problemId];
    if (paint) paint(seconds);
    return seconds;
}

void PaintClockOfProblem(int32_t problemId, const TClockPainter& paint)
{
    TPlatformLockGuard<TPlatformLock> guard(ClockLock());
    // The painter must not be empty here; an unknown id gains an entry of 0.
    paint(ClockSeconds[problemId]);
}

uint32_t GetClockSeconds(int32_t problemId)
{
    TPlatformLockGuard<TPlatformLock> guard(ClockLock());
    const auto found = ClockSeconds.find(problemId);
    return found == ClockSeconds.end() ? 0 : found->second;
}

std::string FormatClockText(uint32_t seconds)
{
    char text[32];
    if (seconds < 3600) std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    else std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

void CentreClockTextBox(long& left, long& top, long& right, long& bottom)
{
    const long width = right - left, height = bottom - top;
    if (width != 59) left += (width - 59) / 2, right += (width - 59) / 2;
    if (height != 35) top += (height - 35) / 2, bottom += (height - 35) / 2;
    // Only the top moves, so the box ends 11 shorter: a height of 24 from top 0 shifts both edges
    // by -5, leaving top 6 and bottom 19.
    top += 11;
}
