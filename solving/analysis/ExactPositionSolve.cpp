#include "solving/analysis/ExactPositionSolve.h"

#include <stdexcept>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"

TExactSearchScope::TExactSearchScope(TChessboard& board) : m_Board(board), m_Heur(board.Heur), m_HeurParams(board.HeurParams)
{
    m_Board.Heur = 0;
    m_Board.HeurParams = ComputeHeurParams(m_Board);
}

TExactSearchScope::~TExactSearchScope()
{
    m_Board.Heur = m_Heur;
    m_Board.HeurParams = m_HeurParams;
}

namespace {

// Everything of the problem, the board and its ply stack that a solve of a sub-position changes and the
// analysis around it still needs, for the length of that solve.
class TSubPositionSolveScope {
public:
    TSubPositionSolveScope(TChessboard& board)
        : m_Board(board), m_Problem(*board.Problem), m_SavedState(board.PlyStack->SearchState),
          m_RootPlies(board.RootPliesLeft), m_Plies(board.PliesLeft), m_Pass(board.Pass), m_NodeFlags(board.NodeFlags),
          m_Threads(m_Problem.Threads), m_Levels(m_Problem.MultithreadingLevels), m_Mode(m_Problem.SolvingMode),
          m_HeuristicsOff(m_Problem.bSpecialHeuristicsOff), m_Solution(m_Problem.SolutionFoundCallback),
          m_Ask(m_Problem.AskHeuristicsCallback), m_PassHook(m_Problem.PassHook),
          m_Verdicts(m_Problem.FirstMoveVerdictHook), m_Ring(m_Problem.FoundKeyMoveBuffer),
          m_FoundKeys(m_Problem.FoundKeyMoves), m_UnitTotal(m_Problem.ProgressUnitTotal),
          m_UnitScale(m_Problem.ProgressUnitScale), m_UnitsDone(m_Problem.ProgressUnitsDone.load()),
          m_FinishedThreads(m_Problem.FinishedThreads)
    {
        // The launchers split levels from the problem's start board: a position below it is searched by this
        // thread alone.
        m_Problem.Threads = 1;
        m_Problem.MultithreadingLevels = 0;
        m_Problem.SolvingMode = SMF_ALLSOLUTIONS;
        m_Problem.bSpecialHeuristicsOff = 1;
        m_Problem.SolutionFoundCallback = nullptr;
        m_Problem.AskHeuristicsCallback = nullptr;
        m_Problem.PassHook = nullptr;
        m_Problem.FirstMoveVerdictHook = nullptr;
        m_Problem.FoundKeyMoveBuffer = nullptr;
        // The board stays below the search root, so that castling rights are still read from the line that
        // led to it; the driver then takes the board's (cleared) heuristics as they are, and its final pass
        // decides every move the earlier passes left open.
        m_Board.PlyStack->SearchState.Data.FinalPassFlag = 1;
    }
    ~TSubPositionSolveScope()
    {
        m_Board.PlyStack->SearchState = m_SavedState;
        m_Board.RootPliesLeft = m_RootPlies;
        m_Board.PliesLeft = m_Plies;
        m_Board.Pass = m_Pass;
        m_Board.NodeFlags = m_NodeFlags;
        m_Problem.Threads = m_Threads;
        m_Problem.MultithreadingLevels = m_Levels;
        m_Problem.SolvingMode = m_Mode;
        m_Problem.bSpecialHeuristicsOff = m_HeuristicsOff;
        m_Problem.SolutionFoundCallback = m_Solution;
        m_Problem.AskHeuristicsCallback = m_Ask;
        m_Problem.PassHook = m_PassHook;
        m_Problem.FirstMoveVerdictHook = m_Verdicts;
        m_Problem.FoundKeyMoveBuffer = m_Ring;
        m_Problem.FoundKeyMoves = m_FoundKeys;
        m_Problem.ProgressUnitTotal = m_UnitTotal;
        m_Problem.ProgressUnitScale = m_UnitScale;
        m_Problem.ProgressUnitsDone.store(m_UnitsDone);
        m_Problem.FinishedThreads = m_FinishedThreads;
    }
    TSubPositionSolveScope(const TSubPositionSolveScope&) = delete;
    TSubPositionSolveScope& operator=(const TSubPositionSolveScope&) = delete;

private:
    TChessboard& m_Board;
    TProblemContext& m_Problem;
    const TSearchState m_SavedState;
    const u16 m_RootPlies, m_Plies;
    const u8 m_Pass;
    const u16 m_NodeFlags;
    const u8 m_Threads, m_Levels, m_Mode, m_HeuristicsOff;
    const TSolutionFoundCallback m_Solution;
    const TAskHeuristicsCallback m_Ask;
    const TPassHook m_PassHook;
    const TFirstMoveVerdictHook m_Verdicts;
    TKeyMoveRing* const m_Ring;
    const std::vector<TMove> m_FoundKeys;
    const u64 m_UnitTotal, m_UnitScale, m_UnitsDone;
    const u8 m_FinishedThreads;
};

}  // namespace

i8 SolveForAllKeyMoves(TChessboard& board, u16 plies, std::vector<TMove>& keys, std::vector<TMove>* undecided)
{
    keys.clear();
    if (undecided) undecided->clear();
    if (!board.Problem || !board.PlyStack || !board.IsWhiteToMove() || plies == 0) return SP_NO_KEY;
    // Only a position below the search root: the driver would take a root for a new problem.
    if (board.PliesLeft >= board.RootPliesLeft || !board.Parent) throw std::runtime_error("No position below the search root");
    if (plies > board.PliesLeft) plies = board.PliesLeft;
    TKeyMoveList list;
    i8 result;
    {
        TExactSearchScope exact(board);
        TSubPositionSolveScope scope(board);
        result = SolveProblem<false>(&board, plies, &list, false, false, false, false, true);
    }
    if (board.Problem->SolveState.IsStopped()) throw std::runtime_error("Thread stopped");
    keys = list.Moves;
    if (undecided) *undecided = list.Undecided;
    return result;
}
