// One run of the engine on a problem's start position, on the calling (solve) thread.
#pragma once
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "problems/ProblemContext.h"
#include "solving/results/StoredResults.h"

class TProblemContext;
struct TKeyMoveList;

struct TSolveResult {
    std::vector<TMove> KeyMoves;
    // First moves the engine left undecided (neither keys nor refuted): a run with these and no key has not
    // shown that there is no solution.
    std::vector<TMove> UndecidedMoves;
    u8 Flag = 0;
};

// Asked on the solve thread when the engine proposes another thread count; true accepts it.
using TThreadCountQuestion = bool (*)(TProblemContext& problem, int threads);
// A yes/no question to the user on the solve thread; true is yes.
using TRunQuestion = bool (*)(const std::wstring& question);
// A warning to the user (caption "Warning", information icon); the run goes on without waiting for it.
using TRunWarning = void (*)(const std::wstring& text);

struct TRunRequest {
    TThreadCountQuestion AskThreads = nullptr;  // null accepts
    TRunQuestion AskToContinue = nullptr;       // null goes on
    TRunWarning Warn = nullptr;                 // null: the warning goes unseen
    // A batch of runs asks no questions and also searches mirror-only problems.
    bool bBatchMode = false;
    // Show the stored result of the start position, when there is one, instead of searching.
    bool bUseStoredResult = false;
    // Heuristics every pass of the run must use: the problem's mask for the length of the run (the window's
    // solves ask for none).
    u32 RequiredHeuristics = 0;
    // The run was started for the window (its solve thread): on several threads the engine then waits for its
    // workers without a line of its own, the window showing the progress. A run without the window gets the
    // drivers that write the console line "<problem>... <n> sec(s)..." once a second.
    bool bForWindow = false;
};

struct TRunOutcome {
    u64 ElapsedMs = 0;
    // The solving-time budget ended the run; its keys are those found so far.
    bool bTimeBudgetHit = false;
    // The keys come from the stored-result file (Stored tells when they were found); nothing was searched.
    bool bFromStoredResult = false;
    TStoredResultInfo Stored;
    // The run ended before the engine was called: a mirror-only problem, or the user declined a question.
    bool bNotSearched = false;
};

// The problem's idle mark is 0 from the start of the run's work to its end, whichever way it ends; the stop
// command waits for it.
class TIdleMark {
public:
    explicit TIdleMark(TProblemContext& problem) : m_Problem(problem) { m_Problem.SolveState.Idle.store(0); }
    ~TIdleMark() { m_Problem.SolveState.Idle.store(1); }
    TIdleMark(const TIdleMark&) = delete;
    TIdleMark& operator=(const TIdleMark&) = delete;

private:
    TProblemContext& m_Problem;
};

// Requested solutions mode and threads go in through the problem (SolvingMode, Threads; the run readies them
// with TProblemContext::PrepareForSolving); the start board must be White to move with the problem's
// stipulation. Exceptions of the engine pass through (the solve thread reports them).
TSolveResult RunProblemSolve(TProblemContext& problem, const TRunRequest& request, TRunOutcome& outcome);

// The multithreaded driver a run on several threads calls: with the window, the one that waits for its workers
// without a time-out; without it, the one that writes the console progress line; the logging forms when the
// moves log is on.
using TMultithreadedDriver = i8 (*)(TChessboard* root, u16 plies, TKeyMoveList* keyMoves, bool bAllowThreadSuggestion);
TMultithreadedDriver ChooseMultithreadedDriver(bool bForWindow, bool bLogMoves);
TSolveResult RunProblemSolve(TProblemContext& problem, u64& elapsedMs, TThreadCountQuestion askThreads);

// The warning of a run that finds every mailbox of found keys taken: "Too many problems being solved at the
// same time.".
std::wstring TooManyProblemsWarning();

// Sizes the problem's temporary register for its stipulation and the memory quota.
void PrepareTemporaryRegisterForRun(TProblemContext& problem);

// The solve starts now: the clock of the relaxation's time-dependent step is reset, and the solve's start
// is what that step measures from until the drivers set the start of their main search. The root
// analysis's dry run of the relaxation reads both, before the drivers set the latter.
void StartSolveClock(TProblemContext& problem);
