// The step a FindForcedMate worker runs, chosen by the six values of its slot: the threat level, the heuristics
// group and the moves log pick the dispatcher of that level and group (DispatchFFMThreadLevel), which picks
// the step by the register flag, the depth cap and the quicker-mate depth (9 or 11). Values that name no step
// throw one of the texts below, the quicker-mate forms without a row among them (the entry step of the deep
// levels, -11, and the steps of the position test, 3 and 0); the worker then proved nothing (its launcher's
// node searches the moves itself).
#pragma once
#include "core/Chessboard.h"
#include "search/boardfacts/SearchExtensions.h"

extern const char* const FFMNoStepForThreatLevelText;
extern const char* const FFMNoStepForGroupText;
extern const char* const FFMNoStepForQuickerMateDepthText;

// The depth a worker's step runs with: no bound of its own, the board's plies are the bound.
constexpr u16 FFMWorkerStepDepth = 0x7FFF;

// The step instance the slot values name; throws std::runtime_error with one of the texts above.
TFFMStep SelectFFMWorkerStep(const TFFMLaunchValues& values);
