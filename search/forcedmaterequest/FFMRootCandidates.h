// The candidate lists of the forced-mate pass roots. A pass root searches its kept move only when the
// list of its level and heuristics group holds it. The list is the node-level generator's list of the
// same level and group with two root steps right before the queen captures: the root threat moves and
// the kept move itself when it threatens mate (see FFMCandidateGenerators.h). `knightCheckCycle` adds
// the threat appender's moves at levels 1 and 2 (the roots of levels 0 to 2 pass IsKnightCheckCycle of
// the position, the others false). Level 0 serves every group through <0,false>.
#pragma once
#include "core/Chessboard.h"

template <int FFMThreatLevel, bool bVerifyHeuristics>
u8 GenerateFFMRootCandidates(TChessboard& board, TMove* list, const TMove* keptMove, bool knightCheckCycle);
