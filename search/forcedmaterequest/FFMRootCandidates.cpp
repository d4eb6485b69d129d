/*
 * Hands each pass root's request to the shared candidate builder, its last template switch set to
 * true, and instantiates the nineteen level and group pairs.
 */
#include "search/forcedmaterequest/FFMRootCandidates.h"

#include "search/probes/FFMCandidateSteps.h"

template <int FFMThreatLevel, bool bVerifyHeuristics>
u8 GenerateFFMRootCandidates(TChessboard& board, TMove* list, const TMove* keptMove, bool knightCheckCycle)
{
    // Stops <0, true> at compile time, as level 0 has no verifying variant.
    static_assert(FFMThreatLevel >= 0 && FFMThreatLevel <= 9 && (FFMThreatLevel != 0 || !bVerifyHeuristics));
    return ffm_candidates::BuildCandidates<FFMThreatLevel, bVerifyHeuristics, true>(board, list, knightCheckCycle, keptMove);
}

// The header only declares the template, so a pair not instantiated here compiles in a caller but
// fails to link.
template u8 GenerateFFMRootCandidates<0, false>(TChessboard&, TMove*, const TMove*, bool);
#define KV_FFM_ROOT_BUILDERS(level)                                                            \
    template u8 GenerateFFMRootCandidates<level, true>(TChessboard&, TMove*, const TMove*, bool); \
    template u8 GenerateFFMRootCandidates<level, false>(TChessboard&, TMove*, const TMove*, bool);
KV_FFM_ROOT_BUILDERS(1)
KV_FFM_ROOT_BUILDERS(2)
KV_FFM_ROOT_BUILDERS(3)
KV_FFM_ROOT_BUILDERS(4)
KV_FFM_ROOT_BUILDERS(5)
KV_FFM_ROOT_BUILDERS(6)
KV_FFM_ROOT_BUILDERS(7)
KV_FFM_ROOT_BUILDERS(8)
KV_FFM_ROOT_BUILDERS(9)
#undef KV_FFM_ROOT_BUILDERS
