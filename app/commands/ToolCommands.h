// The main window's solving, tool and diagnostic commands that do more than hand over to the solving
// control: the solve variants, the thread-line skips, the problem type, the precalculated-data tools, the
// longest-mate navigation, the position id, the special-heuristics verdict and the sort indications.
#pragma once
#include <atomic>
#include <cstdint>

struct TCommandContext;

// MainVariantRunState, the run that solves and then shows the whole main variant, is the solving control's.
#include "solving/control/SolvingWindow.h"

void OnBestDefenceCommand(const TCommandContext& context);        // 152, 153
void OnHeuristicsSolveCommand(const TCommandContext& context);    // 677, 679
void OnSolveMainVariantCommand(const TCommandContext& context);   // 164, 680
void OnThreadLineSkipCommand(const TCommandContext& context);     // 255, 256, 257
// How the threads icon and the options change the engine threads.
void ShowThreadsHint();
void OnThreadsHintCommand(const TCommandContext& context);        // 165
void OnProblemTypeCommand(const TCommandContext& context);        // 195, 196
void OnShowPositionIdCommand(const TCommandContext& context);     // 183
void OnHeuristicsVerdictCommand(const TCommandContext& context);  // 695
void OnSortIndicationsCommand(const TCommandContext& context);    // 171
