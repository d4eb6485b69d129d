// Which passes over the first moves a solve runs after the choice of heuristics.
//
// In an all-solutions solve the final, exact pass decides every first move the heuristic passes leave
// open, and a refutation under heuristics is never a fact (the heuristics cut White's play), so it is
// searched again there. A heuristic pass saves the final pass only the proofs of the keys it finds, and a
// relaxed one searches again every move its predecessor left open to find keys the final pass finds
// anyway. So an all-solutions solve relaxes nothing: one heuristic pass, then the final pass; and at 9
// plies or fewer at the root no heuristic pass at all, where the keys' exact proofs cost less than the pass.
// Heuristics the user forces or the problem requires are always searched with. A single-solution solve
// relaxes pass by pass as the ladder says: its first key ends it, and the heuristics find it sooner.
#pragma once
#include "core/Types.h"

class TProblemContext;

// Whether a pass that leaves moves open is followed by a relaxed heuristic pass.
bool RelaxesHeuristicsBetweenPasses(const TProblemContext& problem);
// Whether the solve searches under heuristics at all before the final pass (`finalPassRuns`: that pass
// will run and decide what is left open).
bool RunsHeuristicPasses(const TProblemContext& problem, u16 rootPlies, bool finalPassRuns);
