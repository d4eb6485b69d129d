#include "solving/tools/PrecalcConfirmation.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/Chessboard.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "globalregister/PrecalcVerification.h"
#include "search/shortsearches/MateInTwo.h"
#include "solving/run/RunProblemSolve.h"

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

// Hands a stop of the caller's state on to the search's own problem while the search runs.
class TStopRelay {
public:
    TStopRelay(const TSolveState* from, TSolveState& to)
    {
        if (!from) return;
        m_Thread.Start(
            [this, from, &to] {
                while (!m_bDone) {
                    if (from->IsStopped()) {
                        to.StopAllThreads();
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            },
            0, TThreadPriority::Normal);
    }
    ~TStopRelay()
    {
        m_bDone = true;
        if (m_Thread.IsStarted()) m_Thread.Join();
    }
    TStopRelay(const TStopRelay&) = delete;
    TStopRelay& operator=(const TStopRelay&) = delete;

private:
    std::atomic<bool> m_bDone{false};
    TPlatformThread m_Thread;
};

// 1 mate found, 0 none, -1 the search could not run or decide (the position was refused, it failed, was stopped
// or left first moves undecided).
int MatesWithin(const TChessboard& position, int moves, const TSolveState* stop)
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
        if (stop && stop->IsStopped()) return -1;
        u64 elapsed = 0;
        TSolveResult result;
        {
            TStopRelay relay(stop, problem.SolveState);
            result = RunProblemSolve(problem, elapsed, nullptr);
        }
        if (problem.SolveState.IsStopped()) return -1;
        if (!result.KeyMoves.empty()) return 1;
        // First moves left undecided: the run has not shown that there is no mate.
        return result.UndecidedMoves.empty() ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

} // namespace

bool ConfirmPrecalcValueByOwnSearch(const TChessboard& board, i16 moves, i16 storedMoves, const TSolveState* stop)
{
    if (moves < 0) return false;
    if (moves == 0) return storedMoves > 0 && MatesWithin(board, storedMoves, stop) == 0;
    if (MatesWithin(board, moves, stop) != 1) return false;
    return moves == 1 || MatesWithin(board, moves - 1, stop) == 0;
}

bool ConfirmPrecalcValueByOwnSearchHook(const TChessboard& board, i16 moves, i16 storedMoves)
{
    return ConfirmPrecalcValueByOwnSearch(board, moves, storedMoves, nullptr);
}

i8 DecideMateByShortSearches(TChessboard& board)
{
    const i8 quick = DecideMateByMaterialAndMateInOne(board);
    if (quick >= 0) return quick;
    return board.PliesLeft >= 3 && board.PlyStack && HasWhiteMateInTwo(board) ? 3 : -1;
}
