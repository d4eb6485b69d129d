#include "solving/analysis/AnalysisHelpers.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/Threads.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/nodes/FoundKeyMoves.h"
#include "search/nodes/SolveProblem.h"

namespace {

// Carries a stop of the problem the caller analyses over to the copy that a probe solve works on, so that
// the user's stop ends the probe as it ends the analysis.
class TStopForwarder {
public:
    TStopForwarder(const TSolveState& from, TSolveState& to) : m_From(from), m_To(to) {}
    ~TStopForwarder()
    {
        m_Done.store(true, std::memory_order_release);
        m_Thread.Join();
    }
    TStopForwarder(const TStopForwarder&) = delete;
    TStopForwarder& operator=(const TStopForwarder&) = delete;

    bool Start()
    {
        return m_Thread.Start([this] {
            while (!m_Done.load(std::memory_order_acquire)) {
                if (m_From.IsStopped()) {
                    m_To.StopAllThreads();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }

private:
    const TSolveState& m_From;
    TSolveState& m_To;
    std::atomic<bool> m_Done{false};
    TPlatformThread m_Thread;
};

} // namespace

u32 ProbeSpecialHeuristicsOfProblem(const TProblemContext& problem, TSearchStateData* callerData)
{
    try {
        if (problem.SolveState.IsStopped()) return 0;
        TProblemContext copy(problem);
        // The probe reports nothing: its keys are no solutions of the analysis, and it asks nobody.
        copy.SolutionFoundCallback = nullptr;
        copy.DefenceCallback = nullptr;
        copy.AskHeuristicsCallback = nullptr;
        copy.PassHook = nullptr;
        copy.FirstMoveVerdictHook = nullptr;
        copy.FoundKeyMoveBuffer = nullptr;
        copy.Threads = 1;
        copy.MultithreadingLevels = 0;
        TChessboard* start = copy.StartBoard;
        if (!start || !start->PlyStack) return 0;
        CheckStartPositionForTask(*start, copy.Plies, true, nullptr);
        copy.SolvingMode = SMF_SINGLESOLUTION;
        copy.SolveState.BeginSolve();
        TKeyMoveList keys;
        {
            TStopForwarder forwarder(problem.SolveState, copy.SolveState);
            // Without the forwarder the user could not stop the probe: no probe then.
            if (!forwarder.Start()) return 0;
            SolveProblem<false>(start, copy.Plies, &keys, false, false, false, false, false);
        }
        // A stopped probe has not finished its choice.
        if (copy.SolveState.IsStopped()) return 0;
        const u32 heur = start->Heur;
        if (callerData && (heur & SH_KEYWHITEFIGURE) && callerData->KeyWhiteFigureField == 255) {
            const TSearchStateData& probed = start->PlyStack->SearchState.Data;
            callerData->KeyWhiteFigureField = probed.KeyWhiteFigureField;
            callerData->KeyBlockedFigureField = probed.KeyBlockedFigureField;
            callerData->KeyWhiteFigureIsRook = probed.KeyWhiteFigureIsRook;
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
    bStored = problem.ApplySolvingHeuristics(board);
    if (!bStored) board.Heur = 0;
    board.HeurParams = ComputeHeurParams(board);
    // The one-shot request is taken even without a callback, so that it does not open the dialog of a later solve.
    const bool bAskOnce = EngineSettings.PromptHeuristicsOnce.exchange(false);
    if ((EngineSettings.PromptHeuristics || bAskOnce) && problem.AskHeuristicsCallback &&
        !problem.AskHeuristicsCallback(board, count, moves)) {
        problem.SolveState.RequestStop();
        return false;
    }
    board.HeurParams = ComputeHeurParams(board);
    return true;
}

void ResetAnalysisSearchState(TPlyStack& plyStack) { ResetSearchState(plyStack.SearchState, true); }
