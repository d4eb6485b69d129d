// The solve commands of kvbench: one problem solved by the solve driver, reported on one line
//   problem <id> #<n> keys <k1,k2,...> result <mate|nomate|stopped|error> nodes <N> ms <T>
// with the error text after "result error" for a problem that cannot be solved. A solve stopped by
// --time-limit ends its line with " stop-latency-ms <L> phase <name>": the milliseconds from the stop request
// to the end of the solve, and the phase that ran when the request came.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Chessboard.h"

class TProblemContext;

struct TSolveRunOptions {
    bool bAllSolutions = false;
    // Threads per multithreading level; two or more: the multithreaded solve driver, which deals the first
    // moves to this many worker threads.
    int Threads = 1;
    // With two or more threads: the full moves from the root within which the search nodes deal their moves
    // to worker threads as well (the first moves always; from 2 on the nodes below them).
    int Levels = 1;
    bool bSafeMode = false;  // safe mode (the default is the options' quick mode)
    int SchedulerLevels = 0;  // levels below the split levels whose moves the worker scheduler time-slices
    // A folder with "Precalc" below it: solve with the global register over it. Empty: kvbench's own folder
    // when its "Precalc" exists (the program reads the "Precalc" of its folder), as the tables the build makes.
    std::string PrecalcFolder;
    bool bNoPrecalc = false;  // --no-precalc: solve without any precalculated data
    // SH_ bits forced for the passes before the last, in place of the choice of heuristics (0: the choice
    // decides); the last pass runs without heuristics.
    u32 ForcedHeuristics = 0;
    // --no-heuristics: no special heuristic at all (the choice is skipped), for comparisons.
    bool bNoHeuristics = false;
    // --no-quicker-mate: the defender nodes' quicker-mate analysis proves nothing, to measure what it saves
    // (the keys stay those of a run with it; only the work to prove them changes).
    bool bNoQuickerMate = false;
    // --phases: the report line ends with the nodes each solve phase took and the special heuristics of
    // the first pass after the choice (one thread; with several the first moves' threads mix their phases).
    bool bPhaseNodes = false;
    // Nodes per millisecond of the solve's clock (--node-clock N): the time budgets of the search (the
    // relaxation's time-dependent step) then fall at the same node on every machine, so that one-thread node
    // counts repeat exactly. 0: the wall clock, as the program runs.
    u64 NodesPerMillisecond = 0;
    // --time-limit SECONDS: this long after the solve started, the stop the window's Stop command sends
    // is requested. 0: no limit.
    double TimeLimitSeconds = 0;
    // --node-limit N: the same stop, requested once the problem's node counter has reached N (checked every
    // millisecond, so the solve ends a few nodes past it). With --node-clock a one-thread run then does the
    // same search up to the stop whatever the machine's speed: the node rate of two binaries compares on
    // the same work. 0: no limit.
    u64 NodeLimit = 0;
};

// The folder whose "Precalc" the run reads (empty: none): the one given, else `ownFolder` (kvbench's own) when
// its "Precalc" exists; none with --no-precalc.
std::filesystem::path ChoosePrecalcFolder(const TSolveRunOptions& options, const std::filesystem::path& ownFolder);

// The thread settings the program derives at start on a machine of `cores` cores with as many logical
// processors (kvbench's --threads N): N threads on one level below eight, max(4, isqrt N) threads on two
// levels from eight on.
void UseThreadSettingsOfMachine(TSolveRunOptions& options, int cores);

// The SH_ bits named in `text`, heuristic names separated by commas and matched without regard to case
// ("SH_AREKINGSNEAR,sh_keyfield"); false with the unknown name in `error`.
bool ParseHeuristicNames(const std::string& text, u32& heuristics, std::string& error);

struct TSolveRunReport {
    int Id = 0;
    int Moves = 0;                  // n of the stipulation
    std::vector<std::string> Keys;  // in the program's own move text, in the order found
    std::vector<TMove> KeyMoves;    // the same keys as moves
    std::string Result;             // "mate", "nomate", "stopped" or "error"
    std::string Error;
    unsigned long long Nodes = 0;
    unsigned long long Milliseconds = 0;
    unsigned long long SchedulerWorkers = 0;  // worker threads the scheduler started for this solve
    // The time limit's stop was requested before the solve ended: its latency and the phase it met.
    bool bStopRequested = false;
    unsigned long long StopLatencyMs = 0;
    std::string StopPhase;
    // With --phases: " phases NAME=NODES ... first-pass HEURISTICS" (empty otherwise).
    std::string PhaseNodes;
};

// A problem built from FEN text (White to move; castling and en passant as the FEN grants them)
// for a mate in n, with the boards that stand for the FEN's history before the position.
class TFenProblem {
public:
    TFenProblem();
    ~TFenProblem();
    TFenProblem(const TFenProblem&) = delete;
    TFenProblem& operator=(const TFenProblem&) = delete;

    // False with the reason in `error` when the text is no usable position.
    bool SetUp(const std::string& fen, int n, std::string& error);
    // The same for a position with Black to move before White's n moves to mate (2n plies left; the
    // problem's stipulation counts one White move more).
    bool SetUpBlackToMove(const std::string& fen, int n, std::string& error);
    TProblemContext& Problem() { return *m_Problem; }

private:
    bool SetUpPosition(const std::string& fen, int n, bool bBlackToMove, std::string& error);

    std::unique_ptr<TProblemContext> m_Problem;
    std::vector<std::unique_ptr<TChessboard>> m_History;
};

// The reason a mate in n cannot be solved for its move count alone, naming the count as `given` (the text the
// user typed); empty when the ply stack holds the stipulation.
std::string MateMovesError(long long n, const std::string& given);

// Gives the problem's temporary register its room from the memory quota of the options (taken from
// the physical memory once, when no options file set it).
void SetUpTemporaryRegisterForSolve(TProblemContext& problem);

// Solves the problem object with the driver as the solving control would start it.
TSolveRunReport SolveProblemForBench(TProblemContext& problem, const TSolveRunOptions& options);
std::string FormatSolveRunReport(const TSolveRunReport& report);

// kvbench solve <file.cp> [--all] [--safe] [--threads N] [--levels L] [--scheduler LEVELS] [--precalc FOLDER | --no-precalc]
//   [--heuristics NAMES] [--time-limit SECONDS]
int RunSolveFileCommand(int argc, char** argv);
// kvbench solve-fen "<FEN>" <n> [--all] [--safe] [--threads N] [--levels L] [--scheduler LEVELS] [--precalc FOLDER | --no-precalc]
//   [--heuristics NAMES] [--time-limit SECONDS]
int RunSolveFenCommand(int argc, char** argv);
