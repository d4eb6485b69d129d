// Before a long run on a position of few men that the precalculated data do not cover, the online tablebase is
// asked about the start position in the background, so that its answer is in the cache when the search needs it.
#pragma once
#include <cstdint>
#include <string>

class TProblemContext;

// Asks (when it applies) and waits for the answer at most maxWaitMs, in steps of 100 ms. Returns the time
// spent waiting, which the run does not count as solve time. A failure to read the precalculated data or the
// cache file goes to the caller: the run ends with its error, as it would where the engine reads them.
uint64_t LookUpStartPositionInTablebase(TProblemContext& problem, uint32_t maxWaitMs = 1500);
// The look-up's answer callback (the tablebase key: the FEN with '_' for spaces): counts down the first waiting
// problem whose start position the key names and takes it out of the waiting list.
void OnStartPositionLookupAnswered(const std::string& key);
// Whether the run asks at all: more than 14 plies and fewer than 8 men.
bool StartPositionLookupApplies(const TProblemContext& problem);
// The tablebase requirement of a regression run (RequiresSyzygy, AllSolutionsRequiresSyzygy): whether the run
// has the online tablebase's answer for its start position at hand. True when the run does not depend on it:
// the tablebase is not asked (LichessLevels 0 in the options and not above 0 in the problem), the precalculated
// data cover the position, or it has more than seven men. Otherwise the answer cache decides (the position's
// cache file read into it first): an answer satisfies it; no entry, a pending or a failed one does not. Meant
// for a moment when no look-up is in flight (TablebaseRequestsInFlight). Never throws (a failure: not met).
bool IsTablebaseAnswerAtHand(const TProblemContext& problem);
