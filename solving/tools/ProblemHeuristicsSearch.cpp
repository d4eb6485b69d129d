#include "solving/tools/ProblemHeuristicsSearch.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "temporaryregister/TemporaryRegister.h"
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
        problem.SolveState.SetRun();
        if (problem.TemporaryRegister) problem.TemporaryRegister->SetBucketCount(start->RootPliesLeft < 15 ? 16384 : 524288, true);
        problem.ClearFoundKeyMoves();
        if (window.ShowStartBoard) window.ShowStartBoard(problem);
        else problem.DisplayedBoard = start;
        // The choice starts from what the start of a solve gives it. Left as the problem's last solve or the
        // heuristics dialog left them, the start board's search state (a relaxation switched off, the user's
        // fixed unblock list) and the problem's safe mode (which the choice only ever switches on) would steer
        // the choice and its relaxation, and the find would name heuristics, or a forced safe mode, that no
        // solve of the problem chooses.
        ResetSearchState(start->PlyStack->SearchState, true);
        problem.SetSafeModeForSolve();
        // The first pass, as the solve drivers start a root: on a start board left at a solve's second pass
        // the choice's trial searches would run as in that pass (doubtful answers taken as no mate).
        start->Pass = 1;
        // No switch is set to spare the root move preparation its precalculated-data work: the preparation has
        // no such switch to read, and the register's coverage of the root is one of the facts the choice weighs.
        // SolvePosition runs as it is: it takes the one-shot request for the heuristics dialog and asks the
        // problem's callback, when one is installed.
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
            if (GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, false);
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
