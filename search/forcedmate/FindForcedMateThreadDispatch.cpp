#include "search/forcedmate/FindForcedMateThreadDispatch.h"

#include <stdexcept>

#include "search/forcedmate/FindForcedMateStep.h"
#include "search/forcedmate/FindForcedMateStepInstances.h"

const char* const FFMNoStepForThreatLevelText = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for bAllowExceptions";
const char* const FFMNoStepForGroupText = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics";
const char* const FFMNoStepForQuickerMateDepthText =
    "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth";

namespace {

template <int L, int V, bool Log, bool Reg, bool Cap>
TFFMStep StepOfQuickDepth(int q)
{
    return q == 9 ? &FindForcedMateThreadLevel<L, V, Log, Reg, Cap, 9> : &FindForcedMateThreadLevel<L, V, Log, Reg, Cap, 11>;
}

// Second stage, one instance per threat level, group and moves log: the register flag, then the depth cap,
// then the quicker-mate depth choose the step.
template <int L, int V, bool Log>
TFFMStep DispatchFFMThreadLevel(const TFFMLaunchValues& values)
{
    const int q = values.LookForQuickerMateDepth;
    if (!IsFFMDispatchQuickDepth(q)) {
        // Only the depths 9 and 11 have rows. The deep levels' entry steps (-11) and the position test's
        // steps (3 and 0) name none, so their workers search nothing: the error ends each worker as a failed
        // one, and the launcher then leaves the moves to the node, which searches them itself. A thrown error
        // never reads as "no mate" (this project's rule): the worker's result 0 would answer "no mate" for
        // moves no search tried, and a key among them would be lost.
        throw std::runtime_error(FFMNoStepForQuickerMateDepthText);
    }
    if (values.UseTemporaryRegister != 0)
        return values.CapDepthAfterQueenMove != 0 ? StepOfQuickDepth<L, V, Log, true, true>(q) : StepOfQuickDepth<L, V, Log, true, false>(q);
    return values.CapDepthAfterQueenMove != 0 ? StepOfQuickDepth<L, V, Log, false, true>(q) : StepOfQuickDepth<L, V, Log, false, false>(q);
}

// First stage below the threat level: the heuristics group, then the moves log (any byte but 0).
template <int L>
TFFMStep DispatchFFMGroupOfLevel(const TFFMLaunchValues& values)
{
    const bool log = values.LogMoves != 0;
    switch (values.VerifyHeuristics) {
    case 1: return log ? DispatchFFMThreadLevel<L, 1, true>(values) : DispatchFFMThreadLevel<L, 1, false>(values);
    case 0: return log ? DispatchFFMThreadLevel<L, 0, true>(values) : DispatchFFMThreadLevel<L, 0, false>(values);
    case 255: return log ? DispatchFFMThreadLevel<L, 255, true>(values) : DispatchFFMThreadLevel<L, 255, false>(values);
    default: throw std::runtime_error(FFMNoStepForGroupText);
    }
}

} // namespace

TFFMStep SelectFFMWorkerStep(const TFFMLaunchValues& values)
{
    switch (values.ThreatLevel) {
    case 0: return DispatchFFMGroupOfLevel<0>(values);
    case 1: return DispatchFFMGroupOfLevel<1>(values);
    case 2: return DispatchFFMGroupOfLevel<2>(values);
    case 3: return DispatchFFMGroupOfLevel<3>(values);
    case 4: return DispatchFFMGroupOfLevel<4>(values);
    case 5: return DispatchFFMGroupOfLevel<5>(values);
    case 6: return DispatchFFMGroupOfLevel<6>(values);
    case 7: return DispatchFFMGroupOfLevel<7>(values);
    case 8: return DispatchFFMGroupOfLevel<8>(values);
    case 9: return DispatchFFMGroupOfLevel<9>(values);
    default: throw std::runtime_error(FFMNoStepForThreatLevelText);
    }
}
