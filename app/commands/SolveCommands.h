// The solve commands of the main window (solve, all solutions, stop, pause, resume, skip) and the window's
// side of the solving control: its hooks, the result messages and the solving clock's timers.
#pragma once
#include <windows.h>

#include <cstdint>

struct TCommandContext;

void OnSolveCommand(const TCommandContext& context);
void OnSolveAllCommand(const TCommandContext& context);
void OnStopSolvingCommand(const TCommandContext& context);
void OnPauseCommand(const TCommandContext& context);
void OnPauseOneThreadCommand(const TCommandContext& context);
void OnResumeCommand(const TCommandContext& context);
void OnSkipMoveCommand(const TCommandContext& context);

// Starts or kills the one-second clock timer of the problem (work that is not a solve but runs its clock).
void SetProblemClockTimer(int32_t problemId, bool bOn);

// Timer ids of the solving clocks: this base plus the problem id. The window's own timers have the ids 1 (the
// busy icon), 10 (the repaint during start-up) and 11 (the game's answer): a clock timer with a problem's id
// alone would, for problem 1, 10 or 11, replace that timer (a timer set again under its id takes its place):
// the busy icon would stop turning, the start-up repaint would stop, the game's answer would never come, and
// killing the clock would kill the other timer too.
constexpr UINT_PTR kClockTimerBase = 0x10000;
