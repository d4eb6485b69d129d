#include "core/PlyStack.h"

// Start values of the search fields the chess core knows about; the search nodes extend this.
void ResetSearchState(TSearchState& state, bool keep)
{
    TSearchStateData& d = state.Data;
    d.SecondBlockLimit = SecondBlockUnused;
    d.ThreadCap = 1;
    if (d.MovesLogFile && d.SchedulerKey == 0) std::fclose(d.MovesLogFile);
    d.MovesLogFile = nullptr;
    state.ResetPlyArrays();
    if (!keep) {
        d.OwnerBoard = nullptr;
        d.RootBoard = nullptr;
    }
}
