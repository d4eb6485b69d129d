// Installs the search's own entry points in the table through which the routines below them run the search
// again (search/boardfacts/SearchRecursion.h), before main.
//
// Like the core's hook installer, this file is an INTERFACE source of the search library
// (search/CMakeLists.txt): every program that links the search compiles it as one of its own sources, so the
// table is always filled before anything can search.
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/nodes/FindMate.h"
#include "search/boardfacts/SearchRecursion.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/replyfilters/ReducedReplyFilter.h"

namespace {

template <int Mode>
void InstallMode(TSearchRecursionHooks& t)
{
    t.FindMate[Mode][0] = &FindMate<Mode, false>;
    t.FindMate[Mode][1] = &FindMate<Mode, true>;
    t.FindMateNoRegister[Mode] = &FindMateNoRegister<Mode>;
    t.SearchDefenderReplies[Mode][0] = &SearchDefenderReplies<Mode, false>;
    t.SearchDefenderReplies[Mode][1] = &SearchDefenderReplies<Mode, true>;
}

const bool Installed = [] {
    TSearchRecursionHooks& t = SearchRecursionHooks;
    InstallMode<SM_SOLVE>(t);
    InstallMode<SM_DEFENCEROOT>(t);
    InstallMode<SM_DEFENCE>(t);
    // The instances the reply filter builds.
    t.FilterAndOrderDefenderReplies[0][0][0] = &FilterAndOrderDefenderReplies<0, false, false>;
    t.FilterAndOrderDefenderReplies[0][0][1] = &FilterAndOrderDefenderReplies<0, false, true>;
    t.FilterAndOrderDefenderReplies[0][1][0] = &FilterAndOrderDefenderReplies<0, true, false>;
    t.FilterAndOrderDefenderReplies[0][1][1] = &FilterAndOrderDefenderReplies<0, true, true>;
    t.FilterAndOrderDefenderReplies[1][1][0] = &FilterAndOrderDefenderReplies<1, true, false>;
    t.FilterAndOrderDefenderReplies[1][1][1] = &FilterAndOrderDefenderReplies<1, true, true>;
    t.FilterAndOrderDefenderReplies[2][0][0] = &FilterAndOrderDefenderReplies<2, false, false>;
    t.FilterAndOrderDefenderReplies[2][1][0] = &FilterAndOrderDefenderReplies<2, true, false>;
    t.FilterAndOrderDefenderReplies[2][1][1] = &FilterAndOrderDefenderReplies<2, true, true>;
    t.FilterAndOrderReducedReplies = &FilterAndOrderReducedReplies;
    t.CheckSpecialHeuristics[0] = &CheckSpecialHeuristics<false>;
    t.CheckSpecialHeuristics[1] = &CheckSpecialHeuristics<true>;
    t.PrepareWhiteMoveList = &PrepareWhiteMoveList;
    t.ForcedMateStepLevel3 = &FindForcedMateThreadLevel<3, 0, false, true, false, 3>;
    t.ForcedMateStepChecksOnly = &FindForcedMateThreadLevel<0, 0, false, true, true, 0>;
    return true;
}();

}  // namespace
