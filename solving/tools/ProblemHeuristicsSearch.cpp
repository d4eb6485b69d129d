#include "solving/tools/ProblemHeuristicsSearch.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "search/shortsearches/FullMoveLists.h"
#include "solving/tools/ProblemSearch.h"

namespace {

u8 EdgeVariant(const TChessboard& board)
{
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE) || !board.PlyStack) return 0;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    return d.KeepKingOnTheEdgeStrict ? (u8)(1 + (d.bKeepKingAllowExceptions ? 1 : 0)) : (u8)0;
}

u8 VerifyOf(const TChessboard& board) { return board.PlyStack ? board.PlyStack->SearchState.Data.VerifyHeuristics : (u8)255; }

bool Holds(const TFindHeuristic& wanted, u32 heur, u8 verify, u8 edge)
{
    if (!(heur & wanted.Bit)) return false;
    if (wanted.Bit == SH_FINDFORCEDMATE && wanted.Verify != kFindAnyVerify && verify != wanted.Verify) return false;
    if (wanted.Bit == SH_KEEPKINGONTHEEDGE && wanted.Edge != kFindAnyEdge && edge != wanted.Edge) return false;
    return true;
}

// The user's settings that a choice must not consume or read: the one-shot dialog request, the prompt
// callback (a find asks nobody), the safe mode of the problem's last solve.
class TChoiceScope {
public:
    explicit TChoiceScope(TProblemContext& problem)
        : m_Problem(problem), m_AskOnce(EngineSettings.PromptHeuristicsOnce.load()), m_Ask(problem.AskHeuristicsCallback),
          m_SafeMode(problem.SafeMode)
    {
        m_Problem.AskHeuristicsCallback = nullptr;
        // As a solve in quick mode: the choice may ask for safe mode only where the problem does not force it.
        m_Problem.SafeMode = (m_Problem.OptionFlags & PO_SAFEMODE) ? 1 : 0;
        m_Problem.SafeModeRequested.store(0);
    }
    ~TChoiceScope()
    {
        EngineSettings.PromptHeuristicsOnce.store(m_AskOnce);
        m_Problem.AskHeuristicsCallback = m_Ask;
        m_Problem.SafeMode = m_SafeMode;
        m_Problem.SafeModeRequested.store(0);
    }
    TChoiceScope(const TChoiceScope&) = delete;
    TChoiceScope& operator=(const TChoiceScope&) = delete;

private:
    TProblemContext& m_Problem;
    const bool m_AskOnce;
    const TAskHeuristicsCallback m_Ask;
    const u8 m_SafeMode;
};

}  // namespace

TProblemHeuristics AnalyseProblemHeuristics(TProblemContext& problem, bool bNotCurrentProblem)
{
    TProblemHeuristics out;
    TChessboard* start = problem.StartBoard;
    if (!start || !start->PlyStack || start->BlackKingChecker >= 0) return out;
    {
        TChoiceScope scope(problem);
        problem.SolveState.BeginSolve();
        if (problem.TemporaryRegister) problem.TemporaryRegister->SetBucketCount(start->RootPliesLeft < 15 ? 16384 : 524288, true);
        problem.ClearFoundKeyMoves();
        ResetSearchState(start->PlyStack->SearchState, true);
        start->Heur = 0;
        start->HeurParams = ComputeHeurParams(*start);
        if (start->PliesLeft > 3) {
            TMove moves[MaxMovesPerPosition];
            const u8 count = GenerateFullWhiteMoveList(*start, moves);
            i32 proved = 0;
            SolvePosition(*start, count, moves, proved);
        }
        out.bForcedSafeMode = (problem.OptionFlags & PO_SAFEMODE) || problem.SafeModeRequested.load() != 0;
    }
    out.Heur = start->Heur;
    out.Verify = VerifyOf(*start);
    out.Edge = EdgeVariant(*start);
    if (bNotCurrentProblem) {
        if (problem.TemporaryRegister) problem.TemporaryRegister->Clear(0, false);
        if (GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, true);
    }
    return out;
}

TProblemRelaxStep RelaxProblemHeuristicsStep(TProblemContext& problem)
{
    TProblemRelaxStep step;
    TChessboard* start = problem.StartBoard;
    if (!start || !start->PlyStack) return step;
    const i8 result = TryRelaxSpecialHeuristics(*start);
    if (result == 0) return step;
    step.Heur = start->Heur;
    step.bTimeDependent = result < 0;
    step.Verify = VerifyOf(*start);
    step.Edge = EdgeVariant(*start);
    return step;
}

bool PassesHeuristicCriteria(TProblemContext& problem, const TFindCriteria& c, bool bNotCurrentProblem, std::string& text)
{
    text.clear();
    const TProblemHeuristics h = AnalyseProblemHeuristics(problem, bNotCurrentProblem);
    if (c.bForcedSafeModeOnly && !h.bForcedSafeMode) return false;
    u32 heur = h.Heur;
    if (c.bIncludeRelaxed && problem.StartBoard) {
        if (ApplyInitialPassEdgeHeuristics(*problem.StartBoard)) heur = problem.StartBoard->Heur;
        // The text is still empty here (cleared above).
        text.push_back('\t');
        text += GetSpecialHeuristicsDescription(*problem.StartBoard);
    }
    if (c.Heuristic.Bit == 0) return true;
    // The reference of the time-dependent relaxation: both solving start times are now.
    problem.SolveStartTick = problem.RelaxClockResetTicks = ReadSolveClock(problem);
    u8 verify = h.Verify, edge = h.Edge;
    bool bHolds = Holds(c.Heuristic, heur, verify, edge);
    if (!c.bIncludeRelaxed) return bHolds;
    // The whole relaxation chain goes to the log, also past the step that met the criterion.
    for (int steps = 0; steps < 300; ++steps) {
        const TProblemRelaxStep step = RelaxProblemHeuristicsStep(problem);
        if (step.Heur == 0) break;
        text += "\n\t" + GetSpecialHeuristicsDescription(*problem.StartBoard) + (step.bTimeDependent ? "* (time-dependent relaxation)" : "");
        bHolds = bHolds || Holds(c.Heuristic, step.Heur, step.Verify, step.Edge);
    }
    return bHolds;
}
