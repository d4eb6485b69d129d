/*
 * Searches a mid-game position in place, on the displayed board itself, and returns the key moves
 * found. The position is checked first, then the temporary register and safe mode are prepared,
 * and only then does the guard change the problem and the board. The search runs under a time
 * watcher, and its keys and elapsed time are handed back. The guard's destructor undoes the
 * changes on a normal return and on an exception alike.
 */
#include "solving/run/PositionSolve.h"

#include <atomic>
#include <chrono>
#include <string>

#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"
#include "solving/run/RunProblemSolve.h"
#include "solving/run/SolvingTimeWatcher.h"

namespace {

// The problem's thread settings, the key-move ring of an all-solutions run and the board's root mark, for the
// length of the run.
class TPositionRunGuard {
public:
    // The initializers save the old thread count, levels and root mark before the body overwrites
    // them, so the destructor has the true former values. The ring stays null unless the run seeks
    // all solutions.
    TPositionRunGuard(TProblemContext& problem, TChessboard& board)
        : m_Problem(problem), m_Board(board), m_Threads(problem.Threads), m_Levels(problem.MultithreadingLevels),
          m_RootPlies(board.RootPliesLeft),
          m_Ring((problem.SolvingMode & SMF_ALLSOLUTIONS) ? AcquireKeyMoveRing() : nullptr)
    {
        m_Problem.FoundKeyMoveBuffer = m_Ring;
        // The launchers split levels of a search from the problem's start board: a later position is searched
        // by this thread alone.
        m_Problem.Threads = 1;
        m_Problem.MultithreadingLevels = 0;
        // The root mark becomes this position's own depth: with 5 plies left it is 5, whatever the
        // board held before.
        m_Board.RootPliesLeft = m_Board.PliesLeft;
    }
    ~TPositionRunGuard()
    {
        // The problem lets go of the ring before it is released, so its pointer never names a ring
        // already given back.
        m_Problem.FoundKeyMoveBuffer = nullptr;
        ReleaseKeyMoveRing(m_Ring);
        m_Problem.Threads = m_Threads;
        m_Problem.MultithreadingLevels = m_Levels;
        m_Board.RootPliesLeft = m_RootPlies;
    }
    TPositionRunGuard(const TPositionRunGuard&) = delete;
    TPositionRunGuard& operator=(const TPositionRunGuard&) = delete;

private:
    TProblemContext& m_Problem;
    TChessboard& m_Board;
    const u8 m_Threads;
    const u8 m_Levels;
    const u16 m_RootPlies;
    TKeyMoveRing* m_Ring;
};

}  // namespace

bool IsLaterPositionWithWhiteToMove(const TProblemContext& problem, const TChessboard* displayed)
{
    // The null test comes first because the later tests read through the pointer.
    return displayed && displayed != problem.StartBoard && displayed->PlyStack && displayed->IsWhiteToMove() &&
           displayed->PliesLeft > 0;
}

TSolveResult RunPositionSolve(TProblemContext& problem, TChessboard& board, TRunOutcome& outcome)
{
    outcome = TRunOutcome{};
    // Thrown before the problem or board is changed, so there is nothing to restore; the outcome
    // is already reset.
    if (!IsLaterPositionWithWhiteToMove(problem, &board)) throw std::string("No White move is left to search in this position");
    const auto start = std::chrono::steady_clock::now();
    PrepareTemporaryRegisterForRun(problem);
    problem.SetSafeModeForSolve();
    const u16 plies = board.PliesLeft;
    TPositionRunGuard guard(problem, board);
    const TIdleMark idle(problem);
    TKeyMoveList keys;
    std::atomic<bool> bBudgetHit{false};
    StartSolveClock(problem);
    {
        // The inner block ends the watcher before the budget flag is read below.
        TSolvingTimeWatcher watcher(problem, bBudgetHit);
        if (EngineSettings.LogMoves) SolveProblem<true>(&board, plies, &keys, false, false, true, false, true);
        else SolveProblem<false>(&board, plies, &keys, false, false, true, false, true);
    }
    outcome.bTimeBudgetHit = bBudgetHit;
    outcome.ElapsedMs = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    TSolveResult result;
    result.KeyMoves = keys.Moves;
    return result;
}
