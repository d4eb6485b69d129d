#include "searchthreads/MultithreadedSolve.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>

#include "core/ChessException.h"
#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/driver/SolveProblem.h"
#include "search/searchstate/SolveStatePolling.h"
#include "core/SpecialHeuristicNames.h"
#include "searchthreads/SolveWorkerThread.h"
#include "search/searchstate/WorkerThreads.h"
#include "core/MoveText.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/OneColourPlay.h"
#include "search/shortsearches/PositionPredicateServices.h"

namespace {

constexpr int MaxWorkerThreads = 64;
constexpr u32 ProgressSliceMs = 1000;
constexpr u32 PollMs = 10;
// The fewest plies at which a White node below the root deals its moves to threads of its own (with the
// early-split flag of the node; without it two more).
constexpr int FewestSplitPlies = 11;

std::atomic<bool> MirroredRun{false};
std::atomic<int> ProgressSeconds{0};

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

void WriteProgressLine(const TProblemContext& problem)
{
    const int seconds = ProgressSeconds.fetch_add(1) + 1;
    std::fprintf(stderr, "%d%s... %d sec(s)...     \r", (int)problem.Id, MirroredRun.load() ? "(m)" : "", seconds);
    std::fflush(stderr);
}

bool IsSameKeyMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

template <bool LogMoves, bool Alt>
class TMultithreadedSolveDriver {
public:
    TMultithreadedSolveDriver(TChessboard& root, u16 plies, TKeyMoveList* keys, bool allowSuggestion)
        : B(root), P(*root.Problem), S(root.PlyStack->SearchState.Data), Plies(plies), Keys(keys), AllowSuggestion(allowSuggestion)
    {
    }

    i8 Run();

private:
    void SetUpSolve();
    bool PrepareFirstMoves(i8& result);
    bool TakeKeys(u8 count, i8& result);
    bool SuggestThreadCount(i8& result);
    u32 MarkedMovesThreadFactor() const;
    void LimitLevelsForLoneQueenAgainstRook();
    int FindBishopToLiftForOneColourPlay(int& colour) const;
    void SolveOnOneColourFirst();
    bool TryBlockedPawnsSearch(i8& result);
    bool StopsOnKeyCount() const;
    bool IsSingleSolution() const { return (P.SolvingMode & SMF_SINGLESOLUTION) != 0; }
    void ReportKey(const TMove& m);
    i8 RunWorkers();
    u16 RootWorkerCount() const;
    void StartWorkers(u16 threads);
    void Wait();
    bool AnyWorkerFoundKey() const;
    void StopWorkers();
    i8 GatherKeys();

    TChessboard& B;
    TProblemContext& P;
    TSearchStateData& S;
    const u16 Plies;
    TKeyMoveList* Keys;
    const bool AllowSuggestion;
    // Every first move the generator writes. It asks for room for MaxMovesPerPosition moves: in a buffer of
    // 248 a position with more pseudo-legal moves would be written past its end.
    TMove Moves[WhiteMoveListCapacity];
    u8 Count = 0;
    i8 Found = 0;
    TSolveJobs Jobs;
    std::deque<TSolverThreadContext> Contexts;
};

template <bool LogMoves, bool Alt>
i8 TMultithreadedSolveDriver<LogMoves, Alt>::Run()
{
    CheckStipulationPlies(Plies);
    SetUpSolve();
    // The first moves, published for the root ply, live in this driver.
    const TPublishedMoveList published(S, B.PliesLeft);
    Count = GenerateFullWhiteMoveList(B, Moves);
    B.Pass = 1;
    i8 result = 0;
    if (Plies > 3) {
        if (PrepareFirstMoves(result)) return result;
    } else {
        // No choice of heuristics: the pass with the heuristics the root has and the final pass; a relaxation
        // of them adds its passes as they come. The total is set here too: left at the last solve's value, or
        // at 0, the progress of a short problem would read against another solve's plan, or show nothing at all.
        P.ProgressUnitTotal = (S.FinalPassFlag ? 1 : 0) + (B.Heur ? 1 : 0);
    }
    P.ProgressPercent.store(0.0f);
    if (TProgressCallback hook = ProgressCallback) hook(&B, 0);
    S.LastProgressTick = GetTickCountMs();
    // No move left, or stopped: the answer is what was proved so far (0 when nothing was). Keys the root already
    // proved and reported (an all-solutions root that found them before any job was made, the re-search with
    // blocked black pawns) make the answer 1: answered 0, the solve would read "no solution" beside the keys it
    // reported. A stop stays in the solve state, which this driver never writes itself (StopWorkers), and the
    // callers read the solve as stopped by it, never as "no mate".
    if (Count == 0 || P.SolveState.IsStopped()) return Found;
    result = RunWorkers();
    if (P.SolutionFoundCallback) P.SolutionFoundCallback(Count ? MoveAsU32(Moves[0]) : 0, nullptr, (u32)P.Id, nullptr);
    return result;
}

template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::SetUpSolve()
{
    // A stop that arrived before the driver runs is kept: only pause and skip go back to run. Set back to
    // run, a stop given while the solve was being prepared would be lost and the solve would run on.
    P.SolveState.ResetToRunIfNotStopped();
    const bool atRoot = B.PliesLeft == B.RootPliesLeft;
    if (atRoot) {
        if (!P.ContinuationAnalysisActive) {
            ResetSearchState(B.PlyStack->SearchState, true);
            // The islands of an earlier solve were found at its depth and under its heuristics. Emptied here
            // too, not only when the problem is prepared for a solve: the solve of a later position of a game
            // does not prepare the problem, and an island kept from the solve before would be read with its
            // walks to that solve's approach square and its map from that solve's path search (the key holds
            // the figures only), steering the king to a wrong square.
            P.IslandCache.Clear();
        }
        S.RootBoard = &B;
    }
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    if (reg && EngineSettings.ClearRegisterOnStartSolving) reg->Clear(0, false);
    const u16 startPlies = P.StartBoard ? P.StartBoard->RootPliesLeft : B.RootPliesLeft;
    if (reg) reg->SetBucketCount(ChooseRegisterBucketCount(startPlies), true);
    P.ClearFoundKeyMoves();
    P.InsertPositionIntoRegister(B);
}

// True when the solve ends here (result set).
template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::PrepareFirstMoves(i8& result)
{
    u8 proved = 0;
    i32 provedCount = 0;
    const i32 n = SolvePosition(B, Count, Moves, provedCount);
    Count = (u8)std::clamp<i32>(n, 0, Count);
    proved = (u8)std::clamp<i32>(provedCount, 0, Count);
    TRelaxationCounts relaxation;
    // The position's relaxation starts at step 0, its step times counted from now. The choice of heuristics
    // may have relaxed on its own trial boards, which share this ply stack: left standing, its count would be
    // read as steps these passes had taken (a count corrupted by another search), and the ladder would pass
    // over steps that never ran; its clock would charge the choice's time to the first relaxation.
    S.RelaxationStep = 0;
    P.RelaxClockResetTicks = ReadSolveClock(P);
    {
        TSolvePhaseScope phase(&P, TSolvePhase::Relaxation);
        FinishPassAndRelaxHeuristics(B, relaxation, false);
    }
    P.ProgressUnitTotal = (S.FinalPassFlag ? 1 : 0) + (B.Heur ? 1 : 0) + relaxation.Steps - relaxation.NegativeSteps;
    if (TakeKeys(proved, result)) return true;
    // Stopped while the root was analysed: what the analysis proved stands, nothing else is searched. Going
    // on, the driver would ask the user to run again with other threads a solve they have just stopped, and
    // the re-solves would start searches that the stop ends at their first poll; after a stop the driver
    // answers what it proved, as its wait does.
    if (IsThreadStoppedFromOutside(B)) {
        result = Found;
        return true;
    }
    if ((B.Heur & P.RequiredHeuristics) != P.RequiredHeuristics) {
        result = SP_REQUIRED_HEURISTICS_MISSING;
        return true;
    }
    // The single-queen mate's level search runs in every worker, on its share of the root moves, before
    // its first job (SolveWorkerThread).
    if (SuggestThreadCount(result)) return true;
    P.SolveStartTick = ReadSolveClock(P);
    LimitLevelsForLoneQueenAgainstRook();
    // The pass's heuristics are kept for every solve, not only before the initial pass with edge heuristics:
    // the workers put them back from here after their single-queen level search, and a value left from an
    // earlier solve would have them search on under heuristics this position's choice never made.
    S.PassHeur = B.Heur;
    ApplyInitialPassEdgeHeuristics(B);
    // The two slots that receive the blocked-pawns re-search's move start empty: its first move and no
    // block level (65535, as after the search-state reset; 0 would read as a level and shut the re-search off).
    S.LastMatingMove = TMove{0, 0, 0, 0};
    S.BlockBlackPawnsPly = -1;
    PublishMoveList(S, B.PliesLeft, Moves, Count);
    SolveOnOneColourFirst();
    return TryBlockedPawnsSearch(result);
}

// A lone white queen against a single free black rook (every other black officer shut in): the lines are long
// and narrow, and the nodes below the first moves gain nothing from threads of their own. Only the first moves
// are dealt to threads.
template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::LimitLevelsForLoneQueenAgainstRook()
{
    if (P.MultithreadingLevels < 2 || P.SafeMode) return;
    if (B.WhiteQueens != 1 || B.WhiteRooks || B.WhiteBishops || B.WhiteKnights) return;
    if (B.BlackRooks - S.TrappedRookCount != 1) return;
    const int officers = B.BlackQueens + B.BlackRooks + B.BlackBishops + B.BlackKnights;
    const int trapped = S.TrappedQueenCount + S.TrappedRookCount + S.TrappedBishopCount + S.TrappedKnightCount;
    if (officers - trapped != 1) return;
    P.MultithreadingLevels = 1;
}

// A bishop ending with bishops of opposite colours, White's king, knights and fixed pawns keeping to the white
// bishop's colour: the square of the black bishop that one-colour play may lift off (colour: the white bishop's
// square colour), or -1.
template <bool LogMoves, bool Alt>
int TMultithreadedSolveDriver<LogMoves, Alt>::FindBishopToLiftForOneColourPlay(int& colour) const
{
    if (!(B.Heur & SH_ONECOLORPLAYPOSSIBLE) || !B.FigureFieldsValid || B.OneColourMode() != 0) return -1;
    if (B.PliesLeft == B.RootPliesLeft || B.PliesLeft <= 12) return -1;
    if (B.WhiteQueens || B.BlackQueens || B.WhiteRooks || B.BlackRooks || B.BlackKnights) return -1;
    if (B.WhiteBishops != 1 || B.BlackBishops != 1) return -1;
    int bishop = 0;
    while (bishop < 64 && B.Fields[bishop] != BBISHOP) ++bishop;
    const int white = B.WhiteBishopFields[0] >= 0 ? B.WhiteBishopFields[0] : B.WhiteBishopFields[1];
    if (bishop == 64 || white < 0) return -1;
    colour = SquareColour(white);
    if (SquareColour(bishop) == colour) return -1;
    if (B.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const u8 watched : B.DontLetFigureUnblock)
            if (watched == bishop) return -1;
    if (!HasBlackBishopEnoughMoves(B, bishop) || !IsBlackBishopSeparableFromKing(B, bishop)) return -1;
    if (SquareColour(B.WhiteKingSquare()) != colour || !DoWhiteKnightsHaveFreeApproachToBlackKing(B) ||
        !ArePawnsFixedForOneColourPlay(B, colour))
        return -1;
    if (B.WhiteKnights) {
        for (int k = 0; k < B.WhiteKnights && k < 2; ++k)
            if (B.WhiteKnightFields[k] < 0 || SquareColour(B.WhiteKnightFields[k]) != colour) return -1;
        if (!DoWhiteKnightsGuardFieldsNearBlackKing(B)) return -1;
    }
    return bishop;
}

// The bishop ending is solved first on one thread with the black bishop lifted off, its tempo moves standing in
// that search as Black's pass. What that search proves holds for the lifted board only: a white pawn that steps
// onto the other colour, or White's king, meets the bishop again on the whole board (8/8/4b3/2P5/7K/8/7B/7k w:
// 1.Bg3 mates in seven without the bishop, and nothing does with it). Taken as keys, as a key of the lifted board
// would be, they would be false keys; what is left of them is their order: they go first among the jobs, the
// moves most likely to mate, and the workers decide every move on the whole board. Nothing of that search reaches the caller: no key, no verdict,
// no report to the window (its end is not the solve's end). Its keys are not taken out of the first moves
// either, as they would be after a one-colour solve that proves nothing: taken out, a move that mates on the
// whole board would never be searched there, a key lost. It runs in every solving mode.
template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::SolveOnOneColourFirst()
{
    int colour = 0;
    const int bishop = FindBishopToLiftForOneColourPlay(colour);
    if (bishop < 0) return;
    const TChessboard saved = B;
    // The one-thread solve moves the root's search record on (its relaxation steps, the heuristics of its
    // passes): the workers start from the record as the driver left it. The moves log stays the live one: the
    // one-thread solve runs on this ply stack and closes the log it finds there when it ends (its set-up at a
    // search root closes it too), so the live handle is taken out of its reach for the time of that solve and
    // put back after it. Left in place, it was closed under the driver, and the driver's next line opened the
    // file anew with a second header.
    TSearchState& state = B.PlyStack->SearchState;
    const auto record = std::make_unique<TSearchState>(state);
    record->Data.MovesLogFile = nullptr;
    FILE* const log = S.MovesLogFile;
    const i32 logContext = S.MovesLogContext;
    // Its lines so far reach the file before the nested solve's own (which opens the file for itself).
    if (log) std::fflush(log);
    S.MovesLogFile = nullptr;
    const std::vector<TMove> recorded = P.FoundKeyMoves;
    // The nested solve chooses its heuristics afresh, which empties the problem's sea-snake containers; the
    // workers search under the root's own choice, so they get the root's containers back.
    const std::vector<TMove> seaSnakeAfter = P.SeaSnakeOnlyAfterMoves;
    const TSeaSnakeFigureMap seaSnakeFigures = P.SeaSnakeFigureMap;
    const TFirstMoveVerdictHook verdicts = P.FirstMoveVerdictHook;
    const TSolutionFoundCallback solutions = P.SolutionFoundCallback;
    const u8 keyMark = P.KeyFoundMark;
    P.FirstMoveVerdictHook = nullptr;
    P.SolutionFoundCallback = nullptr;
    B.ModeFlags = (u8)((B.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (colour == 1 ? 1 : 2));
    B.HeurParams = ComputeHeurParams(B);
    B.Fields[bishop] = EMPTY;
    --B.BlackBishops;
    TKeyMoveList lifted;
    try {
        (void)SolveProblem<LogMoves>(&B, Plies, &lifted, false, false, true, false, false);
    } catch (...) {
        // The search only orders the jobs: a failure of it leaves them as they were.
        lifted.Moves.clear();
    }
    B = saved;
    const u8 stopLevel = S.StopLevel.load(std::memory_order_acquire);
    const u8 cancels = S.CancelCount.load(std::memory_order_acquire);
    const u8 ownStop = S.OwnStop;
    state.Assign(*record);
    S.MovesLogFile = log;
    S.MovesLogContext = logContext;
    S.StopLevel.store(stopLevel, std::memory_order_release);
    S.CancelCount.store(cancels, std::memory_order_release);
    S.OwnStop = ownStop;
    P.FoundKeyMoves = recorded;
    P.SeaSnakeOnlyAfterMoves = seaSnakeAfter;
    P.SeaSnakeFigureMap = seaSnakeFigures;
    P.FirstMoveVerdictHook = verdicts;
    P.SolutionFoundCallback = solutions;
    P.KeyFoundMark = keyMark;
    // In the order of finding, each proved move goes in front of those not proved.
    u8 front = 0;
    for (const TMove& key : lifted.Moves)
        for (u8 i = front; i < Count; ++i)
            if (IsSameKeyMove(Moves[i], key)) {
                std::rotate(Moves + front, Moves + i, Moves + i + 1);
                ++front;
                break;
            }
    PublishMoveList(S, B.PliesLeft, Moves, Count);
}

template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::TakeKeys(u8 proved, i8& result)
{
    if (proved == 0 || !Keys) return false;
    for (int i = 0; i < proved; ++i) {
        Keys->Add(Moves[i]);
        if (const TFirstMoveVerdictHook hook = P.FirstMoveVerdictHook) hook(P, Moves[i], 1, B.Heur);
    }
    Found = SP_KEY_FOUND;
    if (IsSingleSolution() || StopsOnKeyCount()) {
        result = SP_KEY_FOUND;
        return true;
    }
    for (const TMove& m : Keys->Moves) ReportKey(m);
    Count = RemoveListedMoves(Count, Moves, *Keys);
    return false;
}

template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::ReportKey(const TMove& m)
{
    if (!P.SolutionFoundCallback) return;
    char text[8];
    BoardMoveText(B, m, text);
    P.RecordFoundKeyMove(m);
    P.SolutionFoundCallback(MoveAsU32(m), text, (u32)P.Id, nullptr);
}

template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::StopsOnKeyCount() const
{
    const size_t n = Keys ? Keys->Size() : 0;
    return ((P.OptionFlags & PO_STOPONDUAL) && n >= 2) || ((P.OptionFlags & PO_STOPON3SOL) && n >= 3);
}

// Black's defence rests on a single mobile line piece (a rook or a queen, its king without a flight square):
// the marked moves are worth three threads each, else two.
template <bool LogMoves, bool Alt>
u32 TMultithreadedSolveDriver<LogMoves, Alt>::MarkedMovesThreadFactor() const
{
    TFieldList<23> mobile;
    if (CountMobileBlackFigures(B, &mobile) != 1 || mobile.Count != 1) return 2;
    if (!IsBlackLineSlider(B.Fields[mobile.Fields[0]])) return 2;
    return BlackKingHasFlightSquare(B, B.BlackKingFile, B.BlackKingRank) ? 2 : 3;
}

// A long problem whose open moves do not suit the configured thread count asks for another one once.
template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::SuggestThreadCount(i8& result)
{
    if (Plies < 14 || !AllowSuggestion || S.ThreadCountRequestBlocking || P.ThreadCountRequested) return false;
    u32 marked = CountFlaggedMoves(Count, Moves);
    const u32 threatening = CountMovesThreateningMate(B, Count, Moves);
    if (threatening > marked) marked += 2 * (threatening - marked) / 3;
    const u32 t = std::max<u32>(1, P.Threads);
    const u32 n = Count;
    const u32 cores = std::max<u32>(1, GetPhysicalCoreCount());
    u32 proposal = 0;
    if (t < n && n <= 2 * t && 2 * cores > t) proposal = std::min({2 * t, n, 2 * cores, 127u});
    else if (marked > t) proposal = std::min({marked, std::min(MarkedMovesThreadFactor() * t, 255u), 127u});
    else if (marked == 0 && n > 8 * t) proposal = std::min(t + t / 2, 127u);
    if (proposal == 0) return false;
    P.ThreadCountRequested = 1;
    result = (i8)-(int)proposal;
    return true;
}

template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::TryBlockedPawnsSearch(i8& result)
{
    if (Plies < 21 || !Keys) return false;
    TMove found{0, 0, 0, 0};
    bool mate;
    {
        TSolvePhaseScope phase(&P, TSolvePhase::BlockedPawns);
        mate = TrySearchWithBlockBlackPawnsLevel(B, &found);
    }
    if (mate) {
        // The re-search leaves its first move in LastMatingMove; the triangle's mating move is written by
        // every node below under SH_ZUGZWANGTRIANGLES and may be a deep node's move.
        const TMove slot = S.LastMatingMove;
        const TMove key = slot.From != slot.To ? slot : found;
        Keys->Add(key);
        if (const TFirstMoveVerdictHook hook = P.FirstMoveVerdictHook) hook(P, key, 1, B.Heur);
        Found = SP_KEY_FOUND;
        if (IsSingleSolution()) {
            result = SP_KEY_FOUND;
            return true;
        }
        Count = RemoveListedMoves(Count, Moves, *Keys);
    }
    if (TProgressCallback hook = ProgressCallback) hook(nullptr, PlyStackThreadKey(B.PlyStack));
    return false;
}

template <bool LogMoves, bool Alt>
i8 TMultithreadedSolveDriver<LogMoves, Alt>::RunWorkers()
{
    const u16 threads = RootWorkerCount();
    if (threads <= 1) P.MultithreadingLevels = 1;
    // The workers start in pass 1 also without special heuristics: a job that pass leaves doubtful is taken
    // again by a worker in the last pass (nothing left to relax), which decides it, or, when the last pass is
    // not to run, left undecided.
    // The workers mark the phase of each job they search; between their jobs the pass they start in stands.
    const TSolvePhase phase = B.Pass >= 2 || B.Heur == 0 ? TSolvePhase::ExactPass
                              : (B.Heur & SH_FINDFORCEDMATE) ? TSolvePhase::ForcedMate
                                                             : TSolvePhase::HeuristicPass;
    TSolvePhaseScope passPhase(&P, phase);
    Jobs.Reset(Moves, Count);
    // The workers' ply stacks are cloned from this one and so carry the records too: the moves box of a
    // worker's first move colours each first move by them. A driver nested in a worker's search puts back
    // the records of the driver above it when it ends.
    void* const outerVectors[3] = {S.JobVectors[0], S.JobVectors[1], S.JobVectors[2]};
    void* const outerOwner = S.JobOwner;
    S.JobVectors[0] = Jobs.Results.data();
    S.JobVectors[1] = Jobs.Takers.data();
    S.JobVectors[2] = Jobs.Levels.data();
    S.JobOwner = &Jobs;
    StartWorkers(threads);
    Wait();
    for (int i = 0; i < 3; ++i) S.JobVectors[i] = outerVectors[i];
    S.JobOwner = outerOwner;
    return GatherKeys();
}

// One root worker per configured thread, at most 64; but a problem too short for any node below the root to
// deal its moves (a mate in six or less: the White nodes below the root have fewer than FewestSplitPlies
// plies) would leave the threads of the deeper levels idle, which run while the root's workers wait on them.
// When all its solutions are asked for (every first move is to be decided, so more workers add no work), its
// first moves are dealt to as many workers as the deepest level runs: the threads per level raised to the
// levels, at most 64. The keys are the same; only the time changes. Measured side by side on one machine
// (15 cores, the thread settings of an eight-core machine: two levels of four threads), one root worker per
// thread gave bench/threads_bench.sh a wall-time ratio of 3.28 (its mate in six 4.6 s on eight threads'
// settings), sixteen root workers 5.83 (2.5 s). A search for one solution keeps one worker per thread of the
// level: the extra workers would search moves that the first key makes needless, and slow down the one that
// finds it. No more threads run than the same settings run on a longer problem, whose every level is busy: the
// user's threads per level and levels still bound them. The test
// StartsAWorkerForEveryThreadOfEveryLevelOnShortAllSolutionsProblems keeps the count.
template <bool LogMoves, bool Alt>
u16 TMultithreadedSolveDriver<LogMoves, Alt>::RootWorkerCount() const
{
    const int perLevel = std::clamp<int>(P.Threads, 1, MaxWorkerThreads);
    if (perLevel <= 1 || P.MultithreadingLevels < 2 || B.PliesLeft - 2 >= FewestSplitPlies || !(P.SolvingMode & SMF_ALLSOLUTIONS))
        return (u16)perLevel;
    int total = perLevel;
    for (int level = 1; level < P.MultithreadingLevels && total < MaxWorkerThreads; ++level) total *= perLevel;
    return (u16)std::min(total, MaxWorkerThreads);
}

template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::StartWorkers(u16 threads)
{
    P.FinishedThreads = 0;
    for (u16 i = 0; i < threads; ++i) {
        TSolverThreadContext& c = Contexts.emplace_back();
        try {
            InitSolverThreadContext(c, B, Jobs, i, threads);
        } catch (...) {
            // No thread runs yet: the contexts built so far go with the list.
            Contexts.clear();
            throw ChessException("Out of memory.");
        }
        PublishMoveList(c.Board->PlyStack->SearchState.Data, B.PliesLeft, Jobs.Moves.data(), Count);
    }
    const size_t stack = WorkerStackSize(B.RootPliesLeft);
    const TThreadPriority priority = WorkerThreadPriority(P.ThreadPriority);
    size_t started = 0;
    for (TSolverThreadContext& c : Contexts) {
        TSolverThreadContext* p = &c;
        if (c.Thread.Start([p] { SolveMultithreadedWorkerThreadProc(*p); }, stack, priority)) ++started;
        else c.Result.store(WorkerEnded);  // a thread that cannot start ends without a result
    }
    // Not one thread could start: the first worker's jobs are searched on this thread.
    if (started == 0) {
        Contexts.front().Result.store(WorkerRunning);
        SolveMultithreadedWorkerThreadProc(Contexts.front());
    }
}

template <bool LogMoves, bool Alt>
bool TMultithreadedSolveDriver<LogMoves, Alt>::AnyWorkerFoundKey() const
{
    for (const TSolverThreadContext& c : Contexts)
        if (c.Result.load() == WorkerFoundKey) return true;
    return false;
}

// The other workers of a single-solution solve end their searches through their own stop levels; the
// problem's solve state, which carries the user's requests, is left as it is. Set to a stop of all threads
// (state 3, target 65535) at the end of every single-solution wait, the driver's own stop would outlast the
// solve as if the user had given it: a pause or a skip the user gave meanwhile would be overwritten and lost;
// a solve whose workers all ended without a key would be taken by the callers for a stopped one, and its
// proved "no solution" neither reported nor stored; and a further call of this driver on the problem before
// its solve state is started afresh would keep that stop (SetUpSolve keeps a stop that stands when it
// starts) and end before it searched.
template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::StopWorkers()
{
    for (TSolverThreadContext& c : Contexts) c.Board->PlyStack->SearchState.Data.StopLevel.store(2, std::memory_order_release);
}

template <bool LogMoves, bool Alt>
void TMultithreadedSolveDriver<LogMoves, Alt>::Wait()
{
    const bool single = !(P.SolvingMode & SMF_ALLSOLUTIONS);
    bool stopped = false;
    u64 sliceStart = GetTickCountMs();
    for (;;) {
        TSolverThreadContext* running = nullptr;
        for (TSolverThreadContext& c : Contexts)
            if (c.Thread.IsStarted() && !c.Thread.Join(0)) {
                running = &c;
                break;
            }
        if (!running) break;
        if (single && !stopped && AnyWorkerFoundKey()) {
            StopWorkers();
            stopped = true;
        }
        running->Thread.Join(PollMs);
        // Once a worker has found the key the driver only waits for the others to end: no progress line.
        if (!stopped && GetTickCountMs() - sliceStart >= ProgressSliceMs) {
            sliceStart = GetTickCountMs();
            if constexpr (!Alt) WriteProgressLine(P);
        }
    }
}

template <bool LogMoves, bool Alt>
i8 TMultithreadedSolveDriver<LogMoves, Alt>::GatherKeys()
{
    std::exception_ptr error;
    bool found = false;
    std::vector<TMove> gathered;
    const bool single = !(P.SolvingMode & SMF_ALLSOLUTIONS);
    for (TSolverThreadContext& c : Contexts) {
        if (c.Error && !error) error = c.Error;
        // A worker's found list holds only keys its search proved: a worker that failed after proving one
        // (its error is rethrown below) still proved it, and the key stands.
        if (c.Result.load() != WorkerFoundKey && c.Found.Empty()) continue;
        for (const TMove& m : c.Found.Moves) {
            if (std::any_of(gathered.begin(), gathered.end(), [&](const TMove& g) { return IsSameKeyMove(g, m); })) continue;
            gathered.push_back(m);
            found = true;
            if (single) break;
        }
        if (single && found) break;
    }
    Contexts.clear();
    // A worker that failed left its move unsearched: "no key" would be a false answer. A key found by
    // the others stands in a single-solution solve; every other outcome is the worker's error.
    if (error && !(single && found)) std::rethrow_exception(error);
    if (Keys)
        for (const TMove& m : gathered) Keys->Add(m);
    // Jobs still open when every worker ended without a stop were left by passes that could not decide
    // them (the final pass did not run): undecided, never refuted. The driver answers SP_UNDECIDED for them
    // and lists them in Keys->Undecided. Answered 0, as a solve without a key, they would read as refuted
    // and the problem as having no solution, though a key may be among the moves no pass decided.
    bool undecided = false;
    if (Keys) Keys->Undecided.clear();
    if (!(single && found) && !P.SolveState.IsStopped()) {
        for (size_t i = 0; i < Jobs.Results.size(); ++i) {
            if (!Jobs.IsOpen(i)) continue;
            undecided = true;
            if (Keys) Keys->Undecided.push_back(Jobs.Moves[i]);
        }
    }
    if (found) return SP_KEY_FOUND;
    return undecided && Found == SP_NO_KEY ? (i8)SP_UNDECIDED : Found;
}

} // namespace

void BeginMultithreadedProgress(bool mirrored)
{
    MirroredRun.store(mirrored);
    ProgressSeconds.store(0);
}

template <bool LogMoves>
i8 SolveMultithreaded(TChessboard* root, u16 plies, TKeyMoveList* keyMoves, bool bAllowThreadSuggestion)
{
    TMultithreadedSolveDriver<LogMoves, false> driver(*root, plies, keyMoves, bAllowThreadSuggestion);
    return driver.Run();
}

template <bool LogMoves>
i8 SolveMultithreadedAlt(TChessboard* root, u16 plies, TKeyMoveList* keyMoves, bool bAllowThreadSuggestion)
{
    TMultithreadedSolveDriver<LogMoves, true> driver(*root, plies, keyMoves, bAllowThreadSuggestion);
    return driver.Run();
}

template i8 SolveMultithreaded<false>(TChessboard*, u16, TKeyMoveList*, bool);
template i8 SolveMultithreaded<true>(TChessboard*, u16, TKeyMoveList*, bool);
template i8 SolveMultithreadedAlt<false>(TChessboard*, u16, TKeyMoveList*, bool);
template i8 SolveMultithreadedAlt<true>(TChessboard*, u16, TKeyMoveList*, bool);
