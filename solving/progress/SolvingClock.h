// The solving clock: every problem counts the whole seconds its engine has run, so that switching problems
// shows each one's time and several problems may run at once. The window's one-second timer per running
// problem advances the count; pausing stops that timer.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Set while a clock timer runs.
extern std::atomic<uint8_t> bClockRunning;

// The problem's seconds := 0; returns the window's batch-run flag (1 while a regression test runs).
uint8_t ResetClockOfProblem(int32_t problemId);
// Paints a problem's count; called under the clock lock, so that no tick changes the count while it is painted.
using TClockPainter = std::function<void(uint32_t seconds)>;
// One second more for the problem (the timer's tick), and the new count painted with `paint` (when given)
// under the same lock; returns the new count.
uint32_t AdvanceClockOfProblem(int32_t problemId, const TClockPainter& paint = {});
// Paints the problem's count under the clock lock (0 for a problem that never ran).
void PaintClockOfProblem(int32_t problemId, const TClockPainter& paint);
// 0 for a problem that never ran.
uint32_t GetClockSeconds(int32_t problemId);
// "0:59", "1:01", "59:59", "1:00:00", "1:01:01".
std::string FormatClockText(uint32_t seconds);
// The clock's text box inside its area (edges as given): a width (right - left) other than 59 moves both side
// edges by (width - 59) / 2, a height other than 35 both the top and bottom by (height - 35) / 2, truncated toward
// zero; then the top goes 11 down. The text is drawn centred in that box. Each pair of edges moves by one and the
// same signed amount, so the box is shifted and keeps its size: an area narrower than 59 moves it left, a wider
// one right. Centring the box at 59 x 35 would move the two edges of a pair in opposite directions, and the
// rule names one amount for both.
void CentreClockTextBox(long& left, long& top, long& right, long& bottom);
