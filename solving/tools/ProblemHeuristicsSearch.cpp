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
#include "solving/state/SolvingWindowHooks.h"
#include "solving/tools/ProblemSearch.h"

namespace {

// The variant of the edge rule that the analysis left in the ply stack: its first edge byte (the strict form),
// plus the second (with exceptions) when the first is set; read whatever the Heur word holds.
u8 AnalysedEdgeVariant(const TChessboard& board)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    return d.KeepKingOnTheEdgeStrict ? (u8)(d.KeepKingOnTheEdgeStrict + d.bKeepKingAllowExceptions) : (u8)0;
}

// The same after a relaxation step: 0 once the step has dropped the edge rule from the Heur word.
u8 RelaxedEdgeVariant(const TChessboard& board) { return (board.Heur & SH_KEEPKINGONTHEEDGE) ? AnalysedEdgeVariant(board) : (u8)0; }

u8 VerifyOf(const TChessboard& board) { return board.PlyStack ? board.PlyStack->SearchState.Data.VerifyHeuristics : (u8)255; }

bool Holds(const TFindHeuristic& wanted, u32 heur, u8 verify, u8 edge)
{
    if (!(heur & wanted.Bit)) return false;
    if (wanted.Bit == SH_FINDFORCEDMATE && wanted.Verify != kFindAnyVerify && verify != wanted.Verify) return false;
    if (wanted.Bit == SH_KEEPKINGONTHEEDGE && wanted.Edge != kFindAnyEdge && edge != wanted.Edge) return false;
    return true;
}

// The user's settings that a choice must not consume or read: the one-shot dialog request, the prompt
// callback, the safe mode of the problem's last solve. A find asks nobody: it runs the choice problem after
// problem on the window's thread, inside the modal find dialog, and a heuristics dialog for every problem
// would stop the search at each one (the choice goes on without it, as a solve with no one to ask does).
class TChoiceScope {
public:
    explicit TChoiceScope(TProblemContext& problem)
        : m_Problem(problem), m_AskOnce(EngineSettings.PromptHeuristicsOnce.load()), m_Ask(problem.AskHeuristicsCallback),
          m_SafeMode(problem.SafeMode.load())
    {
        m_Problem.AskHeuristicsCallback = nullptr;
        // The safe mode the start of a solve would set now (the quick-mode option, which a search for forced
        // safe mode holds on, and the problem's SAFEMODE option): the choice may switch to safe mode only where
        // the problem does not run in it already.
        m_Problem.SetSafeModeForSolve();
    }
    ~TChoiceScope()
    {
        EngineSettings.PromptHeuristicsOnce.store(m_AskOnce);
        m_Problem.AskHeuristicsCallback = m_Ask;
        m_Problem.SafeMode.store(m_SafeMode);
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
    if (!start || !start->PlyStack) return out;
    // The analysis plays on the start board's ply stack, where the later positions of the problem's game and
    // the moves taken back from them lie: those are forgotten, and the start board is shown from now on.
    const TSolvingWindowHooks& window = GetSolvingWindowHooks();
    if (window.ForgetRedoMoves) window.ForgetRedoMoves(problem.Id);
    if (start->BlackKingChecker < 0) {
        TChoiceScope scope(problem);
        problem.SolveState.BeginSolve();
        if (problem.TemporaryRegister) problem.TemporaryRegister->SetBucketCount(start->RootPliesLeft < 15 ? 16384 : 524288, true);
        problem.ClearFoundKeyMoves();
        if (window.ShowStartBoard) window.ShowStartBoard(problem);
        else problem.DisplayedBoard = start;
        ResetSearchState(start->PlyStack->SearchState, true);
        start->Heur = 0;
        start->HeurParams = ComputeHeurParams(*start);
        // The first pass, as the solve drivers start a root: on a start board left at a solve's second pass
        // the choice's trial searches would run as in that pass (doubtful answers taken as no mate).
        start->Pass = 1;
        // No switch is set to spare the root move preparation its precalculated-data work: the preparation has
        // no such switch to read, and the register's coverage of the root is one of the facts the choice weighs.
        if (start->PliesLeft > 3) {
            TMove moves[MaxMovesPerPosition];
            const u8 count = GenerateFullWhiteMoveList(*start, moves);
            i32 proved = 0;
            SolvePosition(*start, count, moves, proved);
        }
        // The safe mode a solve would now run in: the problem's own, or the one the choice switched to.
        out.bForcedSafeMode = problem.SafeMode.load() != 0;
        out.Heur = start->Heur;
        if (bNotCurrentProblem) {
            if (problem.TemporaryRegister) problem.TemporaryRegister->Clear(0, false);
            // The buffers no one holds: a buffer still referenced would have the window's thread wait for its
            // holder (none should exist, as no solve runs beside a find), and its holder frees it afterwards.
            if (GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, true);
        }
    }
    // With Black in check there is no choice (Heur 0, no safe mode), but the ply stack's values are read all
    // the same.
    out.Verify = VerifyOf(*start);
    out.Edge = AnalysedEdgeVariant(*start);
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
    step.Edge = RelaxedEdgeVariant(*start);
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
    // The whole relaxation chain goes to the log, also past the step that met the criterion. Every step drops
    // or loosens a rule, so the chain ends by itself; the bound only guards the window's thread against a
    // relaxation that would never reach 0.
    for (int steps = 0; steps < 300; ++steps) {
        const TProblemRelaxStep step = RelaxProblemHeuristicsStep(problem);
        if (step.Heur == 0) break;
        text += "\n\t" + GetSpecialHeuristicsDescription(*problem.StartBoard) + (step.bTimeDependent ? "* (time-dependent relaxation)" : "");
        bHolds = bHolds || Holds(c.Heuristic, step.Heur, step.Verify, step.Edge);
    }
    return bHolds;
}
