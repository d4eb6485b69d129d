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
#include "search/nodes/SolveProblem.h"
#include "tests/search/SearchTestSupport.h"

inline std::vector<std::string> SortedMoveNames(const std::vector<TMove>& moves)
{
    std::vector<std::string> names;
    for (const TMove& m : moves) names.push_back(MoveName(m));
    std::sort(names.begin(), names.end());
    return names;
}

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
