#include "solving/tools/PrecalcConfirmation.h"

#include <cstring>

#include "core/Chessboard.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegisterCoverage.h"
#include "solving/control/RunProblemSolve.h"

namespace {

// Clears the thread's coverage for the length of a search and puts the old value back.
class TCoverageOff {
public:
    TCoverageOff() : m_Saved(GlobalRegisterCoverageSuppressed) { GlobalRegisterCoverageSuppressed = true; }
    ~TCoverageOff() { GlobalRegisterCoverageSuppressed = m_Saved; }
    TCoverageOff(const TCoverageOff&) = delete;
    TCoverageOff& operator=(const TCoverageOff&) = delete;

private:
    bool m_Saved;
};

// 1 mate found, 0 none, -1 the search could not run (the position was refused, or it failed).
int MatesWithin(const TChessboard& position, int moves)
{
    if (moves < 1) return 0;
    try {
        TCoverageOff off;
        TProblemContext problem;
        problem.Id = 0;
        problem.SetStipulation((i16)moves);
        // One thread: the suppression of the coverage holds for the calling thread only.
        problem.FileThreads = 1;
        problem.Threads = 1;
        problem.MultithreadingLevels = 0;
        problem.SolvingMode = SMF_SINGLESOLUTION;
        TChessboard& board = *problem.StartBoard;
        std::memcpy(board.Fields, position.Fields, 64);
        board.Parent = nullptr;
        board.LastMove = TMove{0, 0, 0, 0};
        problem.SolveState.BeginSolve();
        u64 elapsed = 0;
        const TSolveResult result = RunProblemSolve(problem, elapsed, nullptr);
        if (problem.SolveState.IsStopped() && result.KeyMoves.empty()) return -1;
        return result.KeyMoves.empty() ? 0 : 1;
    } catch (...) {
        return -1;
    }
}

} // namespace

bool ConfirmPrecalcValueByOwnSearch(const TChessboard& board, i16 moves, i16 storedMoves)
{
    if (moves < 0) return false;
    if (moves == 0) return storedMoves > 0 && MatesWithin(board, storedMoves) == 0;
    if (MatesWithin(board, moves) != 1) return false;
    return moves == 1 || MatesWithin(board, moves - 1) == 0;
}
