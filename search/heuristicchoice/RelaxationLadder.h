// The relaxation of the special heuristics between passes (TryRelaxSpecialHeuristics and its dry run
// FinishPassAndRelaxHeuristics, declared in SolveDriverServices.h), and the clock of its time-dependent step.
#pragma once
#include <string>

#include "core/Chessboard.h"

struct TProblemContext;

// The time-dependent step raises the FindForcedMate level once more when the step was first reached less
// than this many milliseconds after the main search started; from 800 to 1200 ms it writes a program-log line.
inline constexpr u64 RelaxTimeLimitMs = 1000;
inline constexpr u64 RelaxTimeReportFromMs = 800;
inline constexpr u64 RelaxTimeReportToMs = 1200;
// The last step number: a relaxation that reaches it drops every heuristic that is left, so that the passes
// end, and the step numbers stay within the problem's table of step times.
inline constexpr u8 LastRelaxationStep = 255;

// The time at which a relaxation first reached step n since the clock's last reset: stored now (under the
// process-wide spin guard of the table) when the slot is older than the reset, else the stored time.
u64 ReadRelaxStepTicks(TProblemContext& problem, u8 n);

// The program-log line of the time-dependent step for t milliseconds: empty outside 800 to 1200 ms.
std::string FormatTimeDependentRelaxationLine(u64 t);
