/*
 * Opens the append-mode moves log of a search state, named after problem and context number, and
 * reuses it while that number is unchanged.
 */
#include "search/MovesLog.h"

#include <cstdio>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"

void OpenMovesLog(TSearchState& state)
{
    TSearchStateData& d = state.Data;
    if (d.MovesLogFile && d.MovesLogContext == d.ContextNumber) return;
    // A handle left at this point was opened under another context number, which earns the new
    // file its extra heading.
    const bool otherThreadsFile = d.MovesLogFile != nullptr;
    const TProblemContext* problem = d.OwnerBoard ? d.OwnerBoard->Problem : nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "./MovesLogger_problem%d_thread%d.log", problem ? (int)problem->Id : 0,
                  (int)d.ContextNumber);
    d.MovesLogContext = d.ContextNumber;
    d.MovesLogFile = std::fopen(name, "at");
    if (!d.MovesLogFile) return;
    std::fputs("----------------------------------------------------\n", d.MovesLogFile);
    if (otherThreadsFile) std::fputs("NextMultithreadingLevel analysis...\n", d.MovesLogFile);
}
