// Shared set-up of the solve-driver tests: problems from FEN through the developer tool's set-up,
// and the key moves of a solve in long algebraic text, sorted.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Options.h"
#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/driver/SolveProblem.h"
#include "tests/search/SearchTestSupport.h"

inline std::vector<std::string> SortedMoveNames(const std::vector<TMove>& moves)
{
    std::vector<std::string> names;
    for (const TMove& m : moves) names.push_back(MoveName(m));
    std::sort(names.begin(), names.end());
    return names;
}

// Leaves the record of special heuristics that a solve of the problem which found its key under `heur` leaves,
// so that the analyses of its later positions search with them.
inline void StoreSolvingHeuristics(TProblemContext& problem, u32 heur)
{
    TChessboard& start = *problem.StartBoard;
    const u32 heur0 = start.Heur, params0 = start.HeurParams;
    start.Heur = heur;
    start.HeurParams = ComputeHeurParams(start);
    problem.SolvingHeuristics.Store(start, false);
    start.Heur = heur0;
    start.HeurParams = params0;
}

// The heuristics dialog before an analysis, as the window's callback answers it: the heuristics it was shown
// and how often, and the answer (false: Cancel). It also raises the one-shot request to show it.
struct TAnalysisHeuristicsPrompt {
    static inline u32 Shown = 0;
    static inline int Count = 0;
    static inline bool Answer = true;
    static bool Ask(TChessboard& board, u8, const TMove*)
    {
        Shown = board.Heur;
        ++Count;
        return Answer;
    }
    TAnalysisHeuristicsPrompt(TProblemContext& problem, bool answer)
    {
        Shown = 0;
        Count = 0;
        Answer = answer;
        problem.AskHeuristicsCallback = &Ask;
        EngineSettings.PromptHeuristicsOnce = true;
    }
    ~TAnalysisHeuristicsPrompt() { EngineSettings.PromptHeuristicsOnce = false; }
};

// Restores the option on leaving the test.
class TClearRegisterOption {
public:
    explicit TClearRegisterOption(bool value) : m_Saved(EngineSettings.ClearRegisterOnStartSolving) { EngineSettings.ClearRegisterOnStartSolving = value; }
    ~TClearRegisterOption() { EngineSettings.ClearRegisterOnStartSolving = m_Saved; }

private:
    bool m_Saved;
};

// A problem from FEN ready for SolveProblem as the solving control starts it.
struct TDriverProblem {
    TFenProblem Fen;
    TKeyMoveList Keys;

    bool SetUp(const std::string& fen, int n, bool all, bool safeMode, std::string& error)
    {
        if (!Fen.SetUp(fen, n, error)) return false;
        TProblemContext& p = Fen.Problem();
        p.SolvingMode = all ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        p.SafeMode = safeMode ? 1 : 0;
        p.MultithreadingLevels = 0;
        p.SchedulerLevels = 0;
        p.SolveState.BeginSolve();
        SetUpTemporaryRegisterForSolve(p);
        return true;
    }

    TProblemContext& Problem() { return Fen.Problem(); }
    TChessboard& Board() { return *Fen.Problem().StartBoard; }

    template <bool LogMoves = false>
    i8 Solve(bool clearRegister = true, bool prepareOnly = false, bool notifyEnd = true)
    {
        return SolveProblem<LogMoves>(&Board(), Problem().Plies, &Keys, false, false, clearRegister, prepareOnly, notifyEnd);
    }

    std::vector<std::string> KeyNames() const { return SortedMoveNames(Keys.Moves); }
};
