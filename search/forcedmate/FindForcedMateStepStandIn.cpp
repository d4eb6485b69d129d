/*
 * Gives the step template one body and explicitly instantiates it for fixed argument sets, so that
 * callers seeing only a declaration can link to them. The body has to stand above the
 * instantiation lines, which need its definition.
 */
#include "search/forcedmate/FindForcedMateStep.h"

// Stand-in: searches nothing yet and proves no mate.
template <int FFMThreatLevel, int VerifyHeuristics, bool LogMoves, bool bUseTemporaryRegister, bool bCapDepthAfterQueenMove,
          int LookForQuickerMateDepth>
bool FindForcedMateThreadLevel(TChessboard&, u16)
{
    // Neither parameter is named or read, so the board stays untouched and the depth has no
    // effect.
    return false;
}

// Only level and group vary here; group 255 at level 4, for example, becomes <4, 255, false, true,
// false, 9>.
#define KV_FFM_STEP_STANDINS(level)                                                       \
    template bool FindForcedMateThreadLevel<level, 1, false, true, false, 9>(TChessboard&, u16);   \
    template bool FindForcedMateThreadLevel<level, 0, false, true, false, 9>(TChessboard&, u16);   \
    template bool FindForcedMateThreadLevel<level, 255, false, true, false, 9>(TChessboard&, u16);

KV_FFM_STEP_STANDINS(0)
KV_FFM_STEP_STANDINS(1)
KV_FFM_STEP_STANDINS(2)
KV_FFM_STEP_STANDINS(3)
KV_FFM_STEP_STANDINS(4)
KV_FFM_STEP_STANDINS(5)
KV_FFM_STEP_STANDINS(6)
KV_FFM_STEP_STANDINS(7)
KV_FFM_STEP_STANDINS(8)
KV_FFM_STEP_STANDINS(9)

template bool FindForcedMateThreadLevel<7, 1, false, true, false, -11>(TChessboard&, u16);
// The depth is part of the instance's identity: -11 yields a function separate from the macro's
// <7, 0, false, true, false, 9>.
template bool FindForcedMateThreadLevel<7, 0, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<7, 255, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<8, 1, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<8, 0, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<8, 255, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<9, 1, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<9, 0, false, true, false, -11>(TChessboard&, u16);
template bool FindForcedMateThreadLevel<9, 255, false, true, false, -11>(TChessboard&, u16);
