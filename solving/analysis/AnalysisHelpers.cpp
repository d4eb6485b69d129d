#include "solving/analysis/AnalysisHelpers.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/Threads.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "problems/SolvingHeuristicsRecord.h"
#include "search/probes/HeuristicHooks.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"

namespace {

// How often the forwarder looks at the caller's requests: a stop reaches the probe's nodes well within the
// time a stop may take.
constexpr int kForwardPollMs = 5;

// Carries the user's requests to the problem the caller analyses over to the copy that a probe solve works
// on. A stop ends the probe as it ends the analysis; a pause holds it until the resume. A skip has no move of
// the probe to put off (the window shows none of the probe's lines): it is served by ending the probe, and
// the state it replaced goes back, so that no node of the analysis meets it afterwards.
class TRequestForwarder {
public:
    TRequestForwarder(TSolveState& from, TSolveState& to) : m_From(from), m_To(to) {}
    ~TRequestForwarder()
    {
        m_Done.store(true, std::memory_order_release);
        m_Thread.Join();
    }
    TRequestForwarder(const TRequestForwarder&) = delete;
    TRequestForwarder& operator=(const TRequestForwarder&) = delete;

    bool Start()
    {
        return m_Thread.Start([this] {
            bool bHolding = false;
            while (!m_Done.load(std::memory_order_acquire)) {
                const u8 state = m_From.GetState();
                if (state >= SS_STOP || state == SS_SKIPMOVE) {
                    m_To.StopAllThreads();
                    if (state == SS_SKIPMOVE) (void)m_From.RestoreAfterSkip();
                    return;
                }
                if (state == SS_PAUSE && !bHolding) bHolding = m_To.Pause(SS_ALL_THREADS);
                else if (state != SS_PAUSE && bHolding) bHolding = !m_To.Resume();
                std::this_thread::sleep_for(std::chrono::milliseconds(kForwardPollMs));
            }
        });
    }

private:
    TSolveState& m_From;
    TSolveState& m_To;
    std::atomic<bool> m_Done{false};
    TPlatformThread m_Thread;
};

} // namespace

u32 ProbeSpecialHeuristicsOfProblem(TProblemContext& problem, TSearchStateData* callerData, TSolvingHeuristicsRecord* learned)
{
    try {
        // A stopped problem gets no probe: its solve would end at once, and the heuristics word of a solve that
        // did not choose would read as the engine's choice.
        if (problem.SolveState.IsStopped()) return 0;
        TProblemContext copy(problem);
        // The probe reports nothing: its keys are no solutions of the analysis, and it asks nobody. No window
        // shows its progress either (no problem has its number): its lines are no lines of the analysis.
        copy.Id = -1;
        copy.SolutionFoundCallback = nullptr;
        copy.DefenceCallback = nullptr;
        copy.AskHeuristicsCallback = nullptr;
        copy.PassHook = nullptr;
        copy.PhaseHook = nullptr;
        copy.FirstMoveVerdictHook = nullptr;
        copy.FoundKeyMoveBuffer = nullptr;
        copy.Threads = 1;
        copy.MultithreadingLevels = 0;
        // A solve of the problem itself, whatever analysis of a later position the caller runs.
        copy.DefenceAnalysisActive = 0;
        copy.ContinuationAnalysisActive = 0;
        copy.SolvingHeuristics = TSolvingHeuristicsRecord{};
        TChessboard* start = copy.StartBoard;
        // A start position with Black to move is no problem of White's mate: the solve plays White's first
        // moves at its root, on a board where White is not to move, and what it chose would be heuristics
        // of a position that cannot arise.
        if (!start || !start->PlyStack || !start->IsWhiteToMove()) return 0;
        CheckStartPositionForTask(*start, start->RootPliesLeft, true, nullptr);
        // The probe solves the problem as the problem is solved: in its own solving mode, which the copy does
        // not take over by itself. A problem not solved in this run has no mode yet (0, with which no solve
        // runs): it gets the one its solve would give it, all solutions when it asks for them, else one. The
        // multithreaded mark stays off: the probe runs on one thread.
        const bool bAllSolutions = (problem.SolvingMode & SMF_ALLSOLUTIONS) || (problem.OptionFlags & PO_ALLSOLUTIONS);
        copy.SolvingMode = bAllSolutions ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        copy.SolveState.BeginSolve();
        TKeyMoveList keys;
        {
            TRequestForwarder forwarder(problem.SolveState, copy.SolveState);
            // Without the forwarder the user could not stop the probe: no probe then.
            if (!forwarder.Start()) return 0;
            SolveProblem<false>(start, copy.Plies, &keys, false, false, false, false, false);
        }
        // A stopped probe has not finished its choice.
        if (copy.SolveState.IsStopped()) return 0;
        const u32 heur = start->Heur;
        // The key figure's fields are copied only into a caller whose key field is still unset (255 or more):
        // a key figure the caller has already chosen stays.
        if (callerData && (heur & SH_KEYWHITEFIGURE) && callerData->KeyWhiteFigureField >= 255) {
            const TSearchStateData& probed = start->PlyStack->SearchState.Data;
            callerData->KeyWhiteFigureField = probed.KeyWhiteFigureField;
            callerData->KeyBlockedFigureField = probed.KeyBlockedFigureField;
            callerData->KeyWhiteFigureIsRook = probed.KeyWhiteFigureIsRook;
        }
        if (learned) {
            // A key the root analysis proved before any pass leaves no record: the heuristics the choice put on
            // the board are those the passes would have searched with.
            if (!copy.SolvingHeuristics.IsEmpty()) *learned = copy.SolvingHeuristics;
            else learned->Store(*start, false);
        }
        return heur;
    } catch (...) {
        return 0;
    }
}

bool PutAnalysisHeuristics(TProblemContext& problem, TChessboard& board, u8 count, const TMove* moves, bool& bStored)
{
    bStored = false;
    board.Heur = 0;
    if (problem.bSpecialHeuristicsOff) {
        board.HeurParams = ComputeHeurParams(board);
        return true;
    }
    // The one-shot request is taken even without a callback, so that it does not open the dialog of a later
    // solve; and before the probe, whose solve would take it.
    const bool bAskOnce = EngineSettings.PromptHeuristicsOnce.exchange(false);
    bStored = problem.ApplySolvingHeuristics(board);
    if (!bStored) board.Heur = 0;
    // A problem not solved in this run: the heuristics a solve of a copy of it ends with.
    const i8 param1 = problem.HeuristicParam1;
    const i16 param2 = problem.HeuristicParam2;
    if (!bStored) board.Heur = ProbeSpecialHeuristicsOfProblem(problem, board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr);
    board.HeurParams = ComputeHeurParams(board);
    const bool bStopped = problem.SolveState.IsStopped();
    const bool bCancelled = !bStopped && (EngineSettings.PromptHeuristics || bAskOnce) && problem.AskHeuristicsCallback &&
                            !problem.AskHeuristicsCallback(board, count, moves);
    if (bStopped || bCancelled) {
        // A stop during the probe, or the dialog's Cancel: the analysis searches nothing, and the problem keeps
        // what it had before.
        if (bCancelled) problem.SolveState.RequestStop();
        problem.HeuristicParam1 = param1;
        problem.HeuristicParam2 = param2;
        return false;
    }
    board.HeurParams = ComputeHeurParams(board);
    return true;
}

void ResetAnalysisSearchState(TPlyStack& plyStack) { ResetSearchState(plyStack.SearchState, true); }
