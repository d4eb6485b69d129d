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

// Timer ids of the solving clocks: this base plus the problem id (the window's other timers use small ids).
constexpr UINT_PTR kClockTimerBase = 0x10000;
