// Installs the search's own entry points in the table through which the routines below them run the search
// again (search/searchstate/SearchRecursion.h), before main.
//
// Like the core's hook installer, this file is an INTERFACE source of the search library
// (search/CMakeLists.txt): every program that links the search compiles it as one of its own sources, so the
// table is always filled before anything can search.
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/nodes/FindMate.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/replyfilters/ReducedReplyFilter.h"

namespace {

const bool Installed = [] {
    TSearchRecursionHooks& t = SearchRecursionHooks;
    // The core nodes in every search mode, with and without the moves log.
    t.FindMate[SM_SOLVE][0] = &FindMate<SM_SOLVE, false>;
    t.FindMate[SM_SOLVE][1] = &FindMate<SM_SOLVE, true>;
    t.FindMateNoRegister[SM_SOLVE] = &FindMateNoRegister<SM_SOLVE>;
    t.SearchDefenderReplies[SM_SOLVE][0] = &SearchDefenderReplies<SM_SOLVE, false>;
    t.SearchDefenderReplies[SM_SOLVE][1] = &SearchDefenderReplies<SM_SOLVE, true>;
    t.FindMate[SM_DEFENCEROOT][0] = &FindMate<SM_DEFENCEROOT, false>;
    t.FindMate[SM_DEFENCEROOT][1] = &FindMate<SM_DEFENCEROOT, true>;
    t.FindMateNoRegister[SM_DEFENCEROOT] = &FindMateNoRegister<SM_DEFENCEROOT>;
    t.SearchDefenderReplies[SM_DEFENCEROOT][0] = &SearchDefenderReplies<SM_DEFENCEROOT, false>;
    t.SearchDefenderReplies[SM_DEFENCEROOT][1] = &SearchDefenderReplies<SM_DEFENCEROOT, true>;
    t.FindMate[SM_DEFENCE][0] = &FindMate<SM_DEFENCE, false>;
    t.FindMate[SM_DEFENCE][1] = &FindMate<SM_DEFENCE, true>;
    t.FindMateNoRegister[SM_DEFENCE] = &FindMateNoRegister<SM_DEFENCE>;
    t.SearchDefenderReplies[SM_DEFENCE][0] = &SearchDefenderReplies<SM_DEFENCE, false>;
    t.SearchDefenderReplies[SM_DEFENCE][1] = &SearchDefenderReplies<SM_DEFENCE, true>;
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
