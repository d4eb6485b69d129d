#pragma once
// Shared by the tests that run the single-queen level search.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "tests/search/SearchTestSupport.h"

// Puts the root under SH_SINGLEQUEENMATE alone, without a detected pattern (the search finds its targets).
inline void ArmSingleQueenLevelSearch(TSearchProblem& p)
{
    TChessboard& root = p.Root();
    root.Heur = SH_SINGLEQUEENMATE;
    root.HeurParams = ComputeHeurParams(root);
    p.State().LevelTargetMode = 255;
    p.State().LevelTargetFields = NoPackedFields;
    p.State().LevelTargetIndex = 0;
}
