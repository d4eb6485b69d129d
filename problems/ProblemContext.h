// TProblemContext: one chess problem together with everything a solve of it needs and produces.
//
// The problem-file and clipboard readers fill it; the open file's TProblemMap owns it; every board of
// a solve reaches it through TChessboard::Problem. Its identity and file-derived settings are the
// problem; its solver settings, counters, stop state, registers and callbacks are the solve. A solve
// may work on a copy (copy constructor), which shares nothing with its source.
#pragma once
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "platform/Sync.h"
#include "problems/IslandCache.h"
#include "problems/NodeCounter.h"
#include "problems/SortIndications.h"
#include "problems/Variants.h"
#include "problems/SolvePhase.h"
#include "problems/SolveState.h"
#include "problems/SolvingHeuristicsRecord.h"

template <typename TValue> class TChessboardRegister;
class TAggregatedTemporaryChessboardRegister;
struct TKeyMoveRing;

// Solving-mode bits (SolvingMode).
enum : u8 {
    SMF_SINGLESOLUTION = 0x1,  // stop at the first key move
    SMF_ALLSOLUTIONS = 0x2,    // find every key move; a key-move ring may be attached
    SMF_MULTITHREADED = 0x4,   // the run was given a thread count (its multithreading levels are decided anew)
};

// Problem types (Type).
enum : u8 {
    PT_MATE = 1,      // direct mate in n: Plies = 2n - 1
    PT_SELFMATE = 2,  // self-mate in n: Plies = 2n + 1
    PT_GAME = 4,      // a game position played against the program: Plies = 255
};

// Option bits (OptionFlags).
enum : u16 {
    PO_NOMIRROR = 0x0001,
    PO_ALLSOLUTIONS = 0x0002,
    PO_ANSWER = 0x0004,
    PO_STOPONDUAL = 0x0008,
    PO_STOPON3SOL = 0x0010,
    PO_USEMAINVARIANTASSORTINDICATIONS = 0x0020,
    PO_NOGLOBREG = 0x0040,
    PO_SAFEMODE = 0x0080,
    PO_MIRRORONLY = 0x0100,
    PO_EXPECTEDSORTWHITEMOVES = 0x0200,
    PO_EXPECTEDSORTWHITEMOVESONLY = 0x0400,
    PO_GUICHECKBESTDEFENCE = 0x0800,
    PO_GUICHECK = 0x1000,
    PO_REQUIRESSYZYGY = 0x2000,
    PO_ALLSOLUTIONSREQUIRESSYZYGY = 0x4000,
};

// Longest stipulation a problem may have: every ply of the search needs its own ply-stack slot.
constexpr u16 MaxStipulationPlies = PlyStackSlots - 1;
// The ply count of a game position.
constexpr u16 GamePlies = 255;

// The 64 squares of a position, as a key of the solve-data sets and maps.
using TPositionSquares = std::array<u8, 64>;

// A position a forcing look-ahead found mated within Plies under the special heuristics (Heur, HeurParams)
// of its board: a mate only under those heuristics, so it is kept for their sub-register, never as a fact.
struct TEvaluatedPosition {
    TPositionSquares Squares{};
    u16 Plies = 0;
    u32 Heur = 0;
    u32 HeurParams = 0;
    bool operator<(const TEvaluatedPosition& o) const
    {
        if (Squares != o.Squares) return Squares < o.Squares;
        if (Plies != o.Plies) return Plies < o.Plies;
        if (Heur != o.Heur) return Heur < o.Heur;
        return HeurParams < o.HeurParams;
    }
};

// Called by the solve drivers for each key move found (a null text empties the shown list).
using TSolutionFoundCallback = void (*)(u32 move, const char* text, u32 problemId, const wchar_t* description);
// Called by the defence-analysis search for each Black defence it settles.
using TDefenceCallback = void (*)(u32 move, const char* text, u32 problemId, const wchar_t* description);
// Lets a solve thread open the special-heuristics dialog on the board whose heuristics were just chosen (its
// problem the board's), with the first moves the search will try, and wait for it; the accepted choice is on
// the board afterwards. False when the user declines (or the dialog could not be shown).
class TProblemContext;
using TAskHeuristicsCallback = bool (*)(TChessboard& board, u8 count, const TMove* moves);
// Called first in the destructor of every problem, on the thread that frees it: the solving control forgets
// the threads it registered for the problem, so that no registry entry ever names a problem that is gone.
using TProblemReleasedHook = void (*)(TProblemContext& problem);
// Installs the hook (nullptr: none); returns the one installed before.
TProblemReleasedHook SetProblemReleasedHook(TProblemReleasedHook hook);
// Called with the problem before each further pass of a solve while a window shows the progress.
using TPassHook = void (*)(TProblemContext& problem);
// Called by the solve drivers (from any solve thread) for each verdict a pass gives a first move: result 1
// a key, 0 refuted, negative left open for a later pass; heur is the Heur word of the pass. Tests use it to
// re-check every decision of a heuristic pass against the exact search.
using TFirstMoveVerdictHook = void (*)(TProblemContext& problem, const TMove& move, i8 result, u32 heur);

// Bits of TProblemContext::ForcedChoiceFlags.
enum : u8 {
    FCF_SURROUNDED_STRICT = 0x1,       // SH_ASSERTBLACKKINGSURROUNDED in its strict form
    FCF_EXT_EDGE_STRICT = 0x2,         // SH_KEEPKINGWITHINEXTEDGE in its strict form
    FCF_KEEP_KING_NORMAL = 0x4,        // SH_KEEPKINGONTHEEDGE in its normal variant (the strict one otherwise)
    FCF_KEEP_KING_EXCEPTIONS = 0x8,    // the strict SH_KEEPKINGONTHEEDGE with its exception mode
};

// A position stored by the search with a direction byte, put back onto a board on request.
struct TSearchSnapshot {
    TPositionSquares Fields{};
    u8 Direction = 0;
};

// Solve data kept per White first move; entries whose from and to are equal are placeholders.
struct TFirstMoveRecord {
    i8 Result = -2;
    u64 Nodes = 0;
};
using TFirstMoveMap = std::map<u32, TFirstMoveRecord>;

// A position the play after a first move was seen to reach: its board and the squares listed for it.
struct TFirstMovePositionRecord {
    TChessboard Reference{};
    u8 Fields[23] = {};
    u8 Count = 0;
};

// One Black defence met by a best-defence analysis, with the work spent on it.
struct TDefenceResult {
    u32 Move = 0;   // a TMove as its four bytes
    i64 Count = 0;
    u32 Value = 0;
    u8 Flag = 0;
};

struct TDefenceResultList {
    std::vector<TDefenceResult> Results;
    void* Reserved = nullptr;
    TProblemContext* Problem = nullptr;
    // Set: a move already recorded is not recorded again (a re-searched reply keeps its first record).
    u8 bUnique = 0;
};

// The start board of a problem built for several threads: a full board followed by the work area of
// the multithreaded drivers.
struct TMultithreadedRootBoard : TChessboard {
    u16 ProcessorCount = 0;
    u16 RootThreadCount = 0;
    u8 WorkArea1[25] = {};
    u8 WorkArea2[120] = {};
    u8 WorkArea3[8] = {};
    TPlatformLock RootLock{64000};
    // The root's thread count before a running solve last changed it at the engine's request
    // (ChangeRunningThreadCount); 0 until then and after the count is set up anew (SetThreadCount).
    u32 SavedThreadCount = 0;
    // When 2 or more: the most worker threads one node of a search level starts; ChangeRunningThreadCount sets
    // it to the root's earlier count, SetThreadCount clears it.
    std::atomic<u32> ThreadsPerLevelLimit{0};

    TMultithreadedRootBoard(u16 threads, u16 processors);
};

// Builds the multithreaded start board in `storage` (at least sizeof(TMultithreadedRootBoard) bytes,
// suitably aligned): an empty board with its own ply stack.
TMultithreadedRootBoard* InitMultithreadedRootBoard(void* storage, u16 threads, u16 processors);

// The next place in the open file's order, after every place taken so far (process-wide, any thread).
u64 NextProblemFileOrder();

class TProblemContext {
public:
    u8 Type = PT_MATE;
    i32 Id = 0;
    // The problem's place in the open file (NextProblemFileOrder). Every new problem takes the next place, so
    // problems read from a file stand in the order the file gave them, and a problem made later stands after
    // every one before it; a copy is the same problem and keeps its place. The map keeps problems by number,
    // which a file need not follow, while the main window keeps the open file's problems in file order and the
    // regression test solves them in that order.
    u64 FileOrder = 0;
    u16 Plies = 3;
    TChessboard* StartBoard = nullptr;
    TChessboard* DisplayedBoard = nullptr;
    // The board after the first move the user made since the problem was shown: set by that move, emptied when
    // the problem is shown again and with the start board's ply stack, in which the board lives; a copy of the
    // problem starts without one. Nothing reads it yet.
    TChessboard* FirstMoveBoard = nullptr;
    u8 Threads = 1;
    u8 MultithreadingLevels = 0;
    u8 WorkerThreads = 1;
    u8 FinishedThreads = 0;
    std::vector<TMove> ExpectedKeyMoves;
    u8 ExpectedKeyMovesFlag = 0;  // copied with the list; nothing sets it, so it stays 0
    std::vector<TMove> ExpectedSortWhiteMoves;
    u8 ExpectedSortWhiteMovesFlag = 0;
    u8 Mirrored = 0;
    u8 MirroredCheck = 0;
    u16 OptionFlags = 0;
    u8 FileThreads = 255;
    u8 FileThreadLevels = 255;
    i16 FileSchedulerLevels = -1;
    i16 FileLichessLevels = -1;
    i32 FileGlobRegMB = -1;
    u8 StopRelaxHeuristicsOnFirstSolution = 0;
    std::wstring Description;
    // The scheduler mode and thread count a caller asks for one solve. No caller asks yet: both stay 0
    // (choose automatically, default threads); the solving control sets Threads itself.
    u8 PresetSchedulerMode = 0;
    u8 RequestedThreads = 0;
    u8 StopRelaxingHeuristics = 0;
    // Written by every thread of a best-defence analysis: only under DefenceMovesLock.
    std::vector<TMove> DefenceMoves;
    std::vector<bool> DefenceMoveFlags;
    std::map<u32, i64> DefenceMoveCounts;
    u16 GuiCheckCount = 1;
    std::vector<TMove> FoundKeyMoves;
    // The flag byte of the list (1: a move is never listed twice), set with the list by the run of the problem.
    u8 FoundKeyMovesFlag = 0;
    // The position after the first key move of the last run that found one (its parent is the start board),
    // kept by the run; null before any key was found. Nothing reads it yet. Never copied.
    std::unique_ptr<TChessboard> PositionAfterFirstKey;
    u64 SearchSnapshotStamp = 0;  // nothing stamps the snapshot yet: 0 in a new object and in a copy
    // A probe log of the White move preparation kept open for the problem. The preparation opens its log
    // by name for each entry instead, so this stays null (the destructor closes one that is open). Never copied.
    FILE* ProbeLog = nullptr;
    TSearchSnapshot SearchSnapshot;
    // Positions that candidate evaluations found mated under their heuristics, with the plies.
    std::set<TEvaluatedPosition> EvaluatedPositions;
    // Special-heuristic settings of the header: the heuristic's bit -> "OFF" or its parameter text.
    std::map<i32, std::string> HeaderHeuristics;
    // The choice of heuristics asks for the doubtful results of its heuristics to be dropped before the
    // position is solved (they were found under another watched list or another diagonal rule).
    u8 bRemoveDoubtfulPending = 0;
    // Material points of both sides at the root of the last root analysis (queen 9, rook 5, bishop and
    // knight 3, pawn 1).
    u16 WhiteMaterialPoints = 0;
    u16 BlackMaterialPoints = 0;
    std::set<std::string> RequiredTexts;
    std::set<std::string> AllSolutionsRequiredTexts;
    u8 MoveListPrepared = 0;
    TKeyMoveRing* FoundKeyMoveBuffer = nullptr;  // not owned
    // The start-position look-ups of this problem whose answers are still outstanding: the run counts one up
    // before it asks the tablebase and waits while the count stays above what it read; the answer's callback
    // counts it down (both on different threads).
    std::atomic<u16> PendingRequests{0};
    // The share of the work done that the progress panel shows: the first moves searched in the passes of the
    // solve (units done) against the passes planned (total) times the first moves of one pass (scale). The
    // search threads count while the window reads, hence the atomics; every change of the count goes through
    // the progress functions below, under ProblemLock.
    std::atomic<u64> ProgressUnitsDone{0};
    std::atomic<u64> ProgressUnitTotal{0};
    std::atomic<u64> ProgressUnitScale{0};
    std::atomic<float> ProgressPercent{0.0f};
    // The relaxation states whose further pass the total took in (the threads of a solve relax alike).
    std::set<std::pair<u32, u32>> ProgressUnits;
    // First moves decided before the last pass by a driver that does not search them again: each counts as
    // done in every later pass, also one the scale takes in later.
    u64 ProgressDecidedMoves = 0;
    TPlatformLock ProblemLock;  // guards ProgressUnits, ProgressDecidedMoves and the changes of the count
    TVariantMap Variants;
    TSolveState SolveState;
    // Every search thread adds to the node counter, and every node polls the solve state: each has cache
    // lines of its own, or the threads of a solve would take the line from each other at every node.
    TNodeCounter NodeCounter;
    // Nodes of the best-defence analysis (its White and Black nodes of modes 1 and 2).
    std::atomic<u64> DefenceNodeCounter{0};
    alignas(64) std::atomic<u64> StampCounter{0};
    // The phase the solve is in (TSolvePhaseScope), on a line of its own: the threads write it as they
    // enter phases, and the nodes' polls of the solve state must not miss their cache line for it.
    alignas(64) TSolvePhaseMark Phase;
    // A test's hook called when a phase starts.
    TPhaseHook PhaseHook = nullptr;
    // Per move number (plies left / 2): the defence node counter as the defence-analysis nodes of mode 2 saw
    // it, on entry (after the register stages; A) and when the move being tried began (B). A node that finds
    // a mate takes the nodes between the two back off the counter. Written only by the analysis thread.
    u64 MoveStampsA[300] = {};
    u64 MoveStampsB[300] = {};
    // 1 for a single-thread start board, 5 for a multithreaded one; read by no solve at present.
    u8 SchedulerMode = 1;
    i8 HeuristicParam1 = -1;
    i16 HeuristicParam2 = -1;
    // Owned; built with the object (the temporary register points back at it).
    TChessboardRegister<bool>* SolvedProblemRegister = nullptr;
    TAggregatedTemporaryChessboardRegister* TemporaryRegister = nullptr;
    // The positions the root analysis sets aside, read by the candidate evaluator one White move below the
    // root. The root analysis copies there (under ProblemLock) the positions that more than one root move
    // reaches, from the positions each move's evaluation lists as reached; no evaluation lists any, so it
    // stays empty.
    std::set<TPositionSquares> CandidatePositions;
    i32 ThreadPriority = -1;
    u32 RequiredHeuristics = 0;
    // Heuristics forced for the passes before the last by a test or benchmark run (kvbench --heuristics),
    // in place of the choice; 0: the choice decides.
    u32 ForcedHeuristics = 0;
    // Set by a benchmark or test run that solves without special heuristics: the choice keeps only the
    // problem's required ones, so every pass but those is exact.
    u8 bSpecialHeuristicsOff = 0;
    // With ForcedHeuristics: the forms of the forced heuristics that the choice would otherwise pick (FCF_ bits).
    u8 ForcedChoiceFlags = 0;
    u8 StartMaterial[10] = {};
    // Solver settings: taken from the options when the object is built and before each solve. Safe mode is
    // also switched on in the middle of a quick-mode solve, by whichever search thread meets a position the
    // special heuristics cannot be trusted with: every reader takes it as it stands when it reads it.
    std::atomic<u8> SafeMode{1};
    u8 SchedulerLevels = 0;
    u8 CustomScheduler = 0;
    // Raised by the White move preparation of a solve when White's king can walk to Black's king (only in a
    // thread that is no scheduler worker, or in the worker of a scheduler node's first move): from then on
    // the nodes create no worker scheduler, and a scheduler node whose first move raised it searches its
    // other moves itself. The drivers clear it when a solve starts.
    std::atomic<u8> KingWalk{0};
    u8 DefenceAnalysisActive = 0;
    u16 DefenceAnalysisParam = 0;
    u8 ContinuationAnalysisActive = 0;
    // Set together with ContinuationAnalysisActive, a later position of the analysis keeps the heuristics it
    // came with through a root analysis (no reset, no choice). Nothing sets it: the analysis runs no root
    // analysis for its positions.
    u8 bKeepHeuristicsForLaterPosition = 0;
    u8 ContinuationAnalysisPhase = 0;
    u16 StipulationPlies = 3;
    u8 DefenceAnalysisOption = 1;
    u8 UseMainVariantAsSortIndications = 0;
    // The white king's islands of the sea-snake analysis, shared by the solve's threads.
    TIslandCache IslandCache;
    // The White first moves after which the sea-snake look-ahead found its pattern.
    std::vector<TMove> SeaSnakeOnlyAfterMoves;
    // The white figures of the sea-snake pattern and what they hold (replaced by each analysis that finds one).
    TSeaSnakeFigureMap SeaSnakeFigureMap;
    // The squares of root figures that heuristics watch (square of the figure, its figure code); solve data,
    // emptied before each solve. No step of a solve fills it: it stays empty (its reset value), and the
    // searches take the root figures from the sea snake's figure map.
    std::map<u8, u8> RootFigureSquares;
    std::set<u32> ListedFirstMoves;
    // The moves listed before the current list (FirstMoveKey); the choice of special heuristics keeps both.
    std::set<u32> EarlierListedFirstMoves;
    // Keyed by the first move (from, to, promotion figure); written before the searches that read it start.
    std::map<u32, TFirstMovePositionRecord> FirstMoveRecords;
    std::set<u32> DefenceAnalysisMoves;  // nothing fills it yet: it stays empty
    std::set<std::wstring> Tags;
    std::unique_ptr<TFirstMoveMap> FirstMoveMap;
    TSortIndicationMap SortIndications;
    TSortIndicationMap ActiveSortIndications;
    // The main-line table of the move preparation (node flag 0x8000): per origin square the figure
    // code [0..63] and the destination [64..127] of the main line's move, and the black king's square
    // it was played against (-1 any). No solve fills the table yet: it stays empty, so no move matches it.
    u8 MovePreparationTable[128] = {};
    i8 MovePreparationKingField = -1;
    u64 MovePreparationValue = 0;  // nothing sets it yet: it stays 0
    // The clock of the relaxation's time-dependent step (milliseconds of ReadSolveClock): the clock's last
    // reset, and per step number the first time a relaxation reached that step after it (a slot below the
    // reset counts as not reached). One slot for every value of the ply stack's u8 step number, so that no
    // ladder, however long, indexes beyond the table. The start of the main search is SolveStartTick.
    static constexpr int RelaxStepSlots = 256;
    u64 RelaxClockResetTicks = 0;
    u64 RelaxStepTicks[RelaxStepSlots] = {};
    // The clock of the solve's time budgets; null: the platform's tick counter. A test sets it to step the
    // time by hand; a benchmark may set a clock that follows the node counter, so that the budgets fall
    // at the same node on every machine.
    u64 (*SolveClock)(const TProblemContext& problem) = nullptr;
    TSolutionFoundCallback SolutionFoundCallback = nullptr;
    // Reporting switches of the level search of the single-queen mate: with bit 0x2 of ReportFlags it
    // hands every first move it proved to SolutionFoundCallback itself and, with bFlagFoundKeyMoves, marks
    // bKeyMoveReported. No caller sets ReportFlags or bFlagFoundKeyMoves: both stay 0, and the drivers
    // report the level search's keys themselves.
    u8 ReportFlags = 0;
    u8 bFlagFoundKeyMoves = 0;
    u8 bKeyMoveReported = 0;
    TDefenceCallback DefenceCallback = nullptr;
    // Guards DefenceMoves and DefenceMoveFlags while an analysis runs, and serialises the calls of
    // DefenceCallback from its threads.
    TPlatformLock DefenceMovesLock;
    TAskHeuristicsCallback AskHeuristicsCallback = nullptr;
    TPassHook PassHook = nullptr;
    // The test hook that re-checks a test solve's verdicts on its first moves by the exact search: the drivers
    // hand it each verdict with the heuristics it was reached under. Only tests set it; in the program it stays
    // null and the drivers call nothing.
    TFirstMoveVerdictHook FirstMoveVerdictHook = nullptr;
    // Positions solved under special heuristics: (Heur | HeurParams << 32) -> position -> node count.
    // Every thread of the solve reads and writes it (the solving look-up inserts groups too): only under
    // HeuristicPositionsLock, as two threads changing one map at once would corrupt it.
    std::map<u64, std::map<TPositionSquares, u64>> HeuristicPositions;
    TPlatformLock HeuristicPositionsLock;
    // Solving mode of the running solve: SMF_ bits.
    u8 SolvingMode = 0;
    // Set by the solving control when it wants to hear of a found key (KeyFoundMark).
    u8 KeyFoundRequest = 0;
    u8 KeyFoundMark = 0;
    // The solve driver asks for another thread count at most once per solve.
    u8 ThreadCountRequested = 0;
    u64 SolveStartTick = 0;
    // The special heuristics under which a key was found, for later analyses of the problem.
    TSolvingHeuristicsRecord SolvingHeuristics;

    TProblemContext();
    TProblemContext(const TProblemContext& source);
    TProblemContext& operator=(const TProblemContext&) = delete;
    ~TProblemContext();

    // A copy to be solved while the problem in the file stays untouched.
    void CopyFrom(const TProblemContext& source);

    u16 GetOptionFlags() const { return OptionFlags; }
    TChessboard* GetStartBoard() const { return StartBoard; }
    const std::wstring& GetDescription() const { return Description; }
    i32 GetProblemId() const { return Id; }
    u8 GetThreadSetting() const { return Threads; }
    bool IsStartBoardMultithreaded() const { return m_bMultithreadedStartBoard; }

    // A direct mate in n: Plies and StipulationPlies = 2n - 1.
    void SetStipulation(i16 n);
    // A self-mate in n: Plies and StipulationPlies = 2n + 1.
    void SetSelfmateStipulation(i16 n);
    void ClearFoundKeyMoves() { FoundKeyMoves.clear(); }
    // A key move found by any thread of the solve: listed once, published through the key-move ring,
    // and the solve stopped on a dual or a third solution when the options ask for it.
    void RecordFoundKeyMove(const TMove& move);
    // The first-move map holds an entry that is not a placeholder.
    bool HasRealFirstMoveEntry() const;
    bool IsMoveInFirstMoveMap(const TMove& move) const;
    // Enters or replaces the first move's entry: the board after the move (the board itself for a
    // placeholder, from == to) with the evaluation's listed squares. The key goes into FirstMoveMap, the
    // position into FirstMoveRecords. Made on the board's child slot; takes no lock (the root preparation
    // writes it before the searches that read it start).
    void RecordFirstMoveEntry(const TChessboard& board, const TMove& move, const u8* fields, u8 count);
    // Keeps the special heuristics of the board on which a key was found (see TSolvingHeuristicsRecord).
    void RecordSolvingHeuristics(const TChessboard& board);
    // Puts the kept heuristics onto the board; false when none are kept or the record was refused.
    bool ApplySolvingHeuristics(TChessboard& board) const;
    // Puts the remembered positions (EvaluatedPositions) as mates into the sub-registers of their heuristics.
    void InsertPositionIntoRegister(const TChessboard& board);
    void MarkMoveListPrepared() { MoveListPrepared = 1; }

    // The solve-state transitions of the search nodes (see TSolveState).
    bool RaiseSolveState(u8 state, u16 target) { return SolveState.Raise(state, target); }
    bool SetSolveStateIfNotStopped(u8 state, u16 target) { return SolveState.SetIfNotStopped(state, target); }

    // Solver settings from the options, then the header's scheduler levels over them.
    void ApplySolverSettings();
    // Readies the problem for a run of its start position: the solving mode (the requested one in
    // SolvingMode; a problem marked ALLSOLUTIONS is always solved for all its solutions, and
    // SMF_MULTITHREADED marks a forced thread count) and the thread count (SetThreadCount with the forced
    // count, else with the count the window asked for, Threads), the scheduler levels to start from and, with
    // a forced count, the multithreading levels. Returns the start board.
    TChessboard* PrepareForSolving(u8 forcedThreads);
    // The count of threads per level for the next engine call: the file's THREADS value when it gives one,
    // else `threads`; 0 is the number of physical cores (at most 255).
    // Sets the start board up for that count: a multithreaded root given another count is one built afresh
    // for it, with no earlier count kept.
    void SetThreadCount(u8 threads);
    // The thread count the engine asked for and the user accepted while the solve runs on several threads:
    // the multithreaded root takes `threads` and keeps the count it had before.
    void ChangeRunningThreadCount(u8 threads);
    // The mode of a solve, taken at its start: safe unless quick mode is on and the problem's own SAFEMODE
    // option is not set. The heuristic choice may still switch the solve to safe mode while it runs.
    void SetSafeModeForSolve();
    // A FileSchedulerLevels of 0 or more replaces SchedulerLevels; 0 also turns CustomScheduler off.
    void ApplyFileSchedulerLevels();

    // Defence-move record of the best-defence analysis.
    void SetDefenceMoveFlag(const TMove& move, bool flag);
    bool RemoveFlaggedDefenceMove(const TMove& move);
    // Takes the list over and empties it; flags the defence that cost the most search work.
    void FlagBestCountedDefence(TDefenceResultList& list);

    // Progress units of the solve drivers. No unit counts while an analysis holds the percentage.
    bool IsProgressHeld() const { return (ContinuationAnalysisActive && ContinuationAnalysisPhase) || DefenceAnalysisActive; }
    // A new solve: nothing done, no further pass registered, 0 %.
    void ResetProgress();
    // A relaxation step that makes a further pass (one the plan did not count): the total takes in one unit
    // per relaxation state (heuristics a, parameters b), however many threads take the step.
    void RegisterProgressUnit(u32 a, u32 b);
    // The pass-th pass (from 1) over every first move begins: the scale takes it in where the plan did not
    // count it. Before the last pass, the passes the plan counted that are not to run count as done.
    void TakeInProgressPass(u64 pass, bool lastPass);
    // One first move searched in a pass, by the driver that searches every first move in every pass.
    void UpdateProgressPercent();
    // One first move searched in its pass-th pass (from 1) by a thread of a driver whose passes leave out the
    // moves already decided; `decided`: this search decided it, so the passes it is spared count as done.
    void CountFirstMoveSearch(u64 pass, bool decided);
    // The passes ended without a stop: the work is done.
    void CompleteProgress();

private:
    bool m_bMultithreadedStartBoard = false;

    // Under ProblemLock: takes in passes up to `passes`, then shows the units done, capped at 100 %.
    void RaiseProgressScaleLocked(u64 passes);
    // Stores the share of the units done (atomic reads and store only; UpdateProgressPercent calls it without
    // the lock).
    void PublishProgressLocked();

    void CreateStartBoard();
    void ReleaseStartBoard();
    void CopyPlainFields(const TProblemContext& source);
};

// The temporary register the searches of the board's thread use: the thread's private register while one
// is set (TSearchStateData::PrivateRegister), else the problem's shared one; null when there is none.
inline TAggregatedTemporaryChessboardRegister* TemporaryRegisterOf(const TChessboard& board)
{
    if (board.PlyStack)
        if (TAggregatedTemporaryChessboardRegister* own = board.PlyStack->SearchState.Data.PrivateRegister) return own;
    return board.Problem ? board.Problem->TemporaryRegister : nullptr;
}

// Marks `phase` on the problem while the scope lasts (nothing without a problem) and calls the problem's
// PhaseHook as it starts.
class TSolvePhaseScope {
public:
    TSolvePhaseScope(TProblemContext* problem, TSolvePhase phase) : m_Problem(problem), m_Phase(phase)
    {
        if (!m_Problem) return;
        m_Previous = m_Problem->Phase.Enter(phase);
        if (const TPhaseHook hook = m_Problem->PhaseHook) hook(*m_Problem, phase);
    }
    ~TSolvePhaseScope()
    {
        if (m_Problem) m_Problem->Phase.Leave(m_Phase, m_Previous);
    }
    TSolvePhaseScope(const TSolvePhaseScope&) = delete;
    TSolvePhaseScope& operator=(const TSolvePhaseScope&) = delete;

private:
    TProblemContext* m_Problem;
    TSolvePhase m_Phase;
    TSolvePhase m_Previous = TSolvePhase::None;
};

// The solve's clock in milliseconds: the platform's tick counter (the system's milliseconds since start,
// read through the platform layer like every system call). A solve never sets SolveClock; tests of the
// time-dependent relaxation step set it to a clock they advance themselves, so that the step's timing is
// checked without waiting for real time to pass.
u64 ReadSolveClock(const TProblemContext& problem);
