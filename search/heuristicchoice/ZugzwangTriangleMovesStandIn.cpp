// Stand-in of the White moves of a zugzwang triangle: not built yet.
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/heuristicchoice/SolveDriverServices.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"

// Stand-in: allows no triangle moves, so the node searches every White move.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard&, TMove*) { return 0; }
