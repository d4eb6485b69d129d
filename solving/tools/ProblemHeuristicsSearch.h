// Find by special heuristics: the engine's choice of special heuristics for a problem of the open file,
// worked out on its start board as a solve would begin, and the relaxation of that choice step by step. The
// find runs them on the window's thread, one problem after the other, while no problem is being solved.
#pragma once
#include <string>

#include "core/Types.h"

class TProblemContext;
struct TFindCriteria;

// What the choice left behind: the Heur word, whether it asks for safe mode (the problem's SAFEMODE option
// included, as a solve in quick mode would decide), the FindForcedMate group (VerifyHeuristics) and the
// variant of SH_KEEPKINGONTHEEDGE (0 the edge, 1 the king may not move, 2 the same with exceptions).
struct TProblemHeuristics {
    u32 Heur = 0;
    bool bForcedSafeMode = false;
    u8 Verify = 255;
    u8 Edge = 0;
};
// The choice for the problem's start board (none for a position with Black in check, or of three plies or
// fewer). Writes the start board's heuristics; a problem that is not the current one gets its temporary
// register emptied and the global register's unused buffers released afterwards.
TProblemHeuristics AnalyseProblemHeuristics(TProblemContext& problem, bool bNotCurrentProblem);

// One relaxation step of the start board's heuristics: Heur 0 when nothing is left to relax.
struct TProblemRelaxStep {
    u32 Heur = 0;
    bool bTimeDependent = false;
    u8 Verify = 255;
    u8 Edge = 0;
};
TProblemRelaxStep RelaxProblemHeuristicsStep(TProblemContext& problem);

// The heuristic criteria of the find (a heuristic, forced safe mode) for one problem. `text` gets the lines the
// search log shows for it: with relaxed heuristics included, the start description and every relaxation step.
bool PassesHeuristicCriteria(TProblemContext& problem, const TFindCriteria& criteria, bool bNotCurrentProblem, std::string& text);
