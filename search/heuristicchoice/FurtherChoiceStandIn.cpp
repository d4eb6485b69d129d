// Stand-in of the further special-heuristics choice: not built yet.
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"

// Stand-in: chooses no further heuristic and adds no node flag.
u16 ChooseFurtherSpecialHeuristics(TChessboard&, u8, bool, TrialSearchCache&) { return 0; }
