#include "problems/ProblemContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/Options.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/ProcessorCount.h"
#include "platform/System.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/RegisterHooks.h"

namespace {

// The temporary register reads a board's safe mode through this hook (it stands below the problems).
const bool SafeModeHookInstalled =
    (BoardSafeModeHook = [](const TChessboard& board) { return board.Problem->SafeMode != 0; }, true);

TChessboard& PrepareEmptyBoard(TChessboard& board)
{
    std::memset(static_cast<void*>(&board), 0, sizeof(TChessboard));
    board.InitEmpty(true);
    board.WhiteKingChecker = board.BlackKingChecker = -1;
    return board;
}

TMove U32ToMove(u32 value)
{
    TMove move;
    std::memcpy(&move, &value, sizeof move);
    return move;
}

int FindDefenceMove(const std::vector<TMove>& moves, const TMove& move)
{
    for (size_t i = 0; i < moves.size(); ++i)
        if (IsSameMove(moves[i], move)) return (int)i;
    return -1;
}

} // namespace

TMultithreadedRootBoard::TMultithreadedRootBoard(u16 threads, u16 processors)
    : ProcessorCount(processors), RootThreadCount(threads)
{
    PrepareEmptyBoard(*this);
}

TMultithreadedRootBoard* InitMultithreadedRootBoard(void* storage, u16 threads, u16 processors)
{
    return new (storage) TMultithreadedRootBoard(threads, processors);
}

namespace {
std::atomic<u64> ProblemsPlaced{0};
}  // namespace

u64 NextProblemFileOrder() { return ++ProblemsPlaced; }

TProblemContext::TProblemContext() : FileOrder(NextProblemFileOrder())
{
    CreateProblemRegisters(*this);
    FirstMoveMap = std::make_unique<TFirstMoveMap>();
    try {
        CreateStartBoard();
    } catch (...) {
        DestroyProblemRegisters(*this);
        throw;
    }
    MultithreadingLevels = EngineSettings.MultithreadingLevels;
    ApplySolverSettings();
}

void TProblemContext::CreateStartBoard()
{
    // The physical cores, counted once and then taken from the cache (the logical processors when the cores
    // cannot be told apart).
    const u64 cores = GetProcessorCount(false, true);
    if (cores > 1) {
        const u8 threads = (u8)(cores > 255 ? 255 : cores);
        Threads = WorkerThreads = threads;
        StartBoard = new TMultithreadedRootBoard(threads, (u16)(cores > 65535 ? 65535 : cores));
        m_bMultithreadedStartBoard = true;
        SchedulerMode = 5;
    } else {
        Threads = WorkerThreads = 1;
        StartBoard = &PrepareEmptyBoard(*new TChessboard);
        m_bMultithreadedStartBoard = false;
        SchedulerMode = 1;
    }
    StartBoard->Problem = this;
    StartBoard->PliesLeft = StartBoard->RootPliesLeft = 5;
    if (StartBoard->PlyStack) StartBoard->PlyStack->SearchState.Data.RootBoard = StartBoard;
    DisplayedBoard = StartBoard;
}

void TProblemContext::ReleaseStartBoard()
{
    // A board reached by game moves lives in the start board's ply stack, so it goes with it.
    DisplayedBoard = FirstMoveBoard = nullptr;
    if (!StartBoard) return;
    StartBoard->ReleasePlyStack();
    if (m_bMultithreadedStartBoard) delete static_cast<TMultithreadedRootBoard*>(StartBoard);
    else delete StartBoard;
    StartBoard = nullptr;
}

TProblemContext::TProblemContext(const TProblemContext& source)
{
    CreateProblemRegisters(*this);
    try {
        CopyFrom(source);
    } catch (...) {
        ReleaseStartBoard();
        DestroyProblemRegisters(*this);
        throw;
    }
    PendingRequests = 0;
}

namespace {
std::atomic<TProblemReleasedHook> ProblemReleasedHook{nullptr};
}  // namespace

TProblemReleasedHook SetProblemReleasedHook(TProblemReleasedHook hook) { return ProblemReleasedHook.exchange(hook); }

TProblemContext::~TProblemContext()
{
    if (const TProblemReleasedHook hook = ProblemReleasedHook.load()) hook(*this);
    ReleaseStartBoard();
    if (ProbeLog) std::fclose(ProbeLog);
    ProbeLog = nullptr;
    DestroyProblemRegisters(*this);
}

void TProblemContext::CopyPlainFields(const TProblemContext& source)
{
    Type = source.Type;
    Id = source.Id;
    FileOrder = source.FileOrder;
    Plies = source.Plies;
    StipulationPlies = source.StipulationPlies;
    Threads = source.Threads;
    MultithreadingLevels = source.MultithreadingLevels;
    WorkerThreads = source.WorkerThreads;
    FinishedThreads = source.FinishedThreads;
    RequestedThreads = source.RequestedThreads;
    Mirrored = source.Mirrored;
    MirroredCheck = source.MirroredCheck;
    OptionFlags = source.OptionFlags;
    ExpectedKeyMoves = source.ExpectedKeyMoves;
    ExpectedKeyMovesFlag = source.ExpectedKeyMovesFlag;
    ExpectedSortWhiteMoves = source.ExpectedSortWhiteMoves;
    ExpectedSortWhiteMovesFlag = source.ExpectedSortWhiteMovesFlag;
    FileThreads = source.FileThreads;
    FileThreadLevels = source.FileThreadLevels;
    FileLichessLevels = source.FileLichessLevels;
    FileGlobRegMB = source.FileGlobRegMB;
    StopRelaxHeuristicsOnFirstSolution = source.StopRelaxHeuristicsOnFirstSolution;
    UseMainVariantAsSortIndications = source.UseMainVariantAsSortIndications;
    FoundKeyMoves = source.FoundKeyMoves;
    FoundKeyMovesFlag = source.FoundKeyMovesFlag;
    HeuristicParam1 = source.HeuristicParam1;
    HeuristicParam2 = source.HeuristicParam2;
    SolutionFoundCallback = source.SolutionFoundCallback;
    ReportFlags = source.ReportFlags;
    bFlagFoundKeyMoves = source.bFlagFoundKeyMoves;
    bKeyMoveReported = source.bKeyMoveReported;
    AskHeuristicsCallback = source.AskHeuristicsCallback;
    PassHook = source.PassHook;
    PhaseHook = source.PhaseHook;
    FirstMoveVerdictHook = source.FirstMoveVerdictHook;
    ThreadPriority = source.ThreadPriority;
    IslandCache = source.IslandCache;
    SeaSnakeOnlyAfterMoves = source.SeaSnakeOnlyAfterMoves;
    SeaSnakeFigureMap = source.SeaSnakeFigureMap;
    RootFigureSquares = source.RootFigureSquares;
    ListedFirstMoves = source.ListedFirstMoves;
    EarlierListedFirstMoves = source.EarlierListedFirstMoves;
    FirstMoveRecords = source.FirstMoveRecords;
    std::memcpy(StartMaterial, source.StartMaterial, sizeof StartMaterial);
    SafeMode.store(source.SafeMode.load());
    SchedulerLevels = source.SchedulerLevels;
    CustomScheduler = source.CustomScheduler;
    DefenceAnalysisActive = source.DefenceAnalysisActive;
    ContinuationAnalysisActive = source.ContinuationAnalysisActive;
    ContinuationAnalysisPhase = source.ContinuationAnalysisPhase;
    DefenceAnalysisParam = source.DefenceAnalysisParam;
    SearchSnapshot = source.SearchSnapshot;
    Tags = source.Tags;
    SortIndications = source.SortIndications;
    ActiveSortIndications = source.ActiveSortIndications;
    std::memcpy(MovePreparationTable, source.MovePreparationTable, sizeof MovePreparationTable);
    MovePreparationValue = source.MovePreparationValue;
    RelaxClockResetTicks = source.RelaxClockResetTicks;
    std::memcpy(RelaxStepTicks, source.RelaxStepTicks, sizeof RelaxStepTicks);
    bRemoveDoubtfulPending = source.bRemoveDoubtfulPending;
    WhiteMaterialPoints = source.WhiteMaterialPoints;
    BlackMaterialPoints = source.BlackMaterialPoints;
    SolveClock = source.SolveClock;
    RequiredHeuristics = source.RequiredHeuristics;
    ForcedHeuristics = source.ForcedHeuristics;
    bSpecialHeuristicsOff = source.bSpecialHeuristicsOff;
    StopRelaxingHeuristics = source.StopRelaxingHeuristics;
    MoveListPrepared = source.MoveListPrepared;
    FoundKeyMoveBuffer = source.FoundKeyMoveBuffer;
    DefenceMoveCounts = source.DefenceMoveCounts;
    GuiCheckCount = source.GuiCheckCount;
    EvaluatedPositions = source.EvaluatedPositions;
    SolvingHeuristics = source.SolvingHeuristics;
    HeaderHeuristics = source.HeaderHeuristics;
    RequiredTexts = source.RequiredTexts;
    AllSolutionsRequiredTexts = source.AllSolutionsRequiredTexts;
    ProgressUnitsDone.store(source.ProgressUnitsDone.load());
    ProgressUnitTotal.store(source.ProgressUnitTotal.load());
    ProgressUnitScale.store(source.ProgressUnitScale.load());
    ProgressPercent.store(source.ProgressPercent.load());
    {
        TPlatformLockGuard<TPlatformLock> guard(const_cast<TPlatformLock&>(source.ProblemLock));
        ProgressUnits = source.ProgressUnits;
        ProgressDecidedMoves = source.ProgressDecidedMoves;
    }
}

void TProblemContext::CopyFrom(const TProblemContext& source)
{
    if (this == &source) return;
    CopyPlainFields(source);
    SolveState = source.SolveState;
    // The copy is solved with the scheduler levels in force for the source, header or option.
    FileSchedulerLevels = (i16)source.SchedulerLevels;

    ReleaseStartBoard();
    auto* board = new TChessboard;
    try {
        board->CopyWithPlyStack(*source.StartBoard);
    } catch (...) {
        delete board;
        throw;
    }
    board->Problem = this;
    board->Parent = nullptr;
    if (board->PlyStack) board->PlyStack->SearchState.Data.RootBoard = board;
    StartBoard = DisplayedBoard = board;
    m_bMultithreadedStartBoard = false;

    FirstMoveMap = source.FirstMoveMap ? std::make_unique<TFirstMoveMap>(*source.FirstMoveMap) : nullptr;
    SearchSnapshotStamp = 0;
    if (ProbeLog) std::fclose(ProbeLog);
    ProbeLog = nullptr;
    NodeCounter.store(0);
    DefenceNodeCounter.store(0);
    StampCounter.store(0);
    SetTemporaryRegisterBucketCount(*this, StartBoard->RootPliesLeft < 15 ? 16384u : 524288u);
}

void TProblemContext::SetStipulation(i16 n)
{
    Plies = StipulationPlies = (u16)(2 * n - 1);
}

void TProblemContext::SetSelfmateStipulation(i16 n)
{
    Plies = StipulationPlies = (u16)(2 * n + 1);
}

void TProblemContext::ApplySolverSettings()
{
    SafeMode.store(EngineSettings.QuickMode ? 0 : 1);
    SchedulerLevels = (u8)EngineSettings.SchedulerLevels;
    CustomScheduler = EngineSettings.CustomScheduler ? 1 : 0;
    UseMainVariantAsSortIndications = EngineSettings.UseMainVariantAsSortIndications ? 1 : 0;
    ApplyFileSchedulerLevels();
}

// A solve starts from empty per-solve maps and sets and an empty list of move records: the first-move map
// and the positions kept per first move, the listed first moves (current and earlier) and the positions
// the candidate evaluations found mated, the positions the root analysis sets aside. Left from an earlier solve of the problem, a filled first-move map
// would switch the zugzwang heuristic on at the choice and skip the root's probe, and its first moves would
// stand for this solve's. The heuristic positions are emptied by the run of the problem itself.
TChessboard* TProblemContext::PrepareForSolving(u8 forcedThreads)
{
    // The islands of an earlier solve were found at its depth and under its heuristics and sea-snake record.
    IslandCache.Clear();
    if (FirstMoveMap) FirstMoveMap->clear();
    FirstMoveRecords.clear();
    RootFigureSquares.clear();
    ListedFirstMoves.clear();
    EarlierListedFirstMoves.clear();
    EvaluatedPositions.clear();
    CandidatePositions.clear();
    // The scheduler levels to start from: the options' value, or the header's; the run narrows them to the
    // start position's depth. Only the header's 0 switches the custom scheduler off.
    const int levels = FileSchedulerLevels >= 0 ? FileSchedulerLevels : (int)EngineSettings.SchedulerLevels.load();
    SchedulerLevels = (u8)levels;
    if (FileSchedulerLevels == 0) CustomScheduler = 0;
    u8 mode = (SolvingMode & SMF_ALLSOLUTIONS) ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
    if (OptionFlags & PO_ALLSOLUTIONS) mode = SMF_ALLSOLUTIONS;
    if (forcedThreads != 0) mode |= SMF_MULTITHREADED;
    SolvingMode = mode;
    SetThreadCount(forcedThreads != 0 ? forcedThreads : Threads);
    // A forced count decides its levels anew: the header's THREADS n^m, else the option's.
    if (mode & SMF_MULTITHREADED)
        MultithreadingLevels = FileThreadLevels != 255 ? FileThreadLevels : (u8)EngineSettings.MultithreadingLevels;
    // No byte of the start board's ply stack is cleared here: the ply stack's per-solve bytes (the search
    // state's heuristic parameters and the sea-snake fields) are each set afresh by the choice of heuristics
    // at the root of every solve before any search reads them, and no one byte of them is named as the one
    // left for the preparation; clearing a guessed one would change a value the choice owns.
    return StartBoard;
}

void TProblemContext::SetThreadCount(u8 threads)
{
    u32 t = FileThreads != 255 ? FileThreads : threads;
    if (t == 0) t = std::clamp<u32>(GetPhysicalCoreCount(), 1, 255);
    // The start board keeps the form it was built in rather than being rebuilt for the count: the window's
    // pointers to the start board (the shown board, the boards of a game in its ply stack) and a solve's
    // threads still on it would point into a freed board, a crash. The engine takes the count of every level
    // from the problem.
    if (m_bMultithreadedStartBoard && StartBoard) {
        auto* root = static_cast<TMultithreadedRootBoard*>(StartBoard);
        // A root that already has this count stays as it is. Any other count makes it a root built afresh for
        // that count: no earlier count is kept. A count kept from an earlier solve would go on limiting the
        // threads one node of the levels below starts, and the panel would number them by it (a count raised
        // from 2 to 8 between solves: at most 2 workers a node, "8*2" for "8*8").
        if (root->RootThreadCount != (u16)t || t < 2) {
            root->SavedThreadCount = 0;
            root->ThreadsPerLevelLimit.store(0);
        }
        root->RootThreadCount = (u16)t;
    }
    Threads = WorkerThreads = (u8)t;
}

void TProblemContext::ChangeRunningThreadCount(u8 threads)
{
    if (m_bMultithreadedStartBoard && StartBoard) {
        // The root keeps the count it had: the engine's numbering limits the threads one node of the levels
        // below starts by that earlier count, and the progress panel numbers those threads by the same count.
        auto* root = static_cast<TMultithreadedRootBoard*>(StartBoard);
        if (root->RootThreadCount != threads) {
            root->SavedThreadCount = root->RootThreadCount;
            root->ThreadsPerLevelLimit.store(root->RootThreadCount);
        }
        root->RootThreadCount = threads;
    }
    Threads = WorkerThreads = threads;
}

void TProblemContext::SetSafeModeForSolve()
{
    SafeMode.store((!EngineSettings.QuickMode || (OptionFlags & PO_SAFEMODE)) ? 1 : 0);
}

void TProblemContext::ApplyFileSchedulerLevels()
{
    // Only the file's 0 switches the custom scheduler off here. The run decides the levels again from the
    // start board (DecideSchedulerLevels), where the in-memory levels count as SchedulerLevels + 1: an option
    // of 0 still gives a long problem its levels there, and a custom scheduler switched off here for that 0
    // would stay off for the whole run.
    if (FileSchedulerLevels < 0) return;
    SchedulerLevels = (u8)FileSchedulerLevels;
    if (FileSchedulerLevels == 0) CustomScheduler = 0;
}

void TProblemContext::SetDefenceMoveFlag(const TMove& move, bool flag)
{
    const int index = FindDefenceMove(DefenceMoves, move);
    if (index >= 0) {
        // A listed move keeps its flag only while every report sets it.
        if ((size_t)index < DefenceMoveFlags.size() && DefenceMoveFlags[index]) DefenceMoveFlags[index] = flag;
        return;
    }
    DefenceMoveFlags.resize(DefenceMoves.size(), false);
    DefenceMoves.push_back(move);
    DefenceMoveFlags.push_back(flag);
}

bool TProblemContext::RemoveFlaggedDefenceMove(const TMove& move)
{
    const int index = FindDefenceMove(DefenceMoves, move);
    if (index < 0 || (size_t)index >= DefenceMoveFlags.size() || !DefenceMoveFlags[index]) return false;
    DefenceMoves.erase(DefenceMoves.begin() + index);
    DefenceMoveFlags.erase(DefenceMoveFlags.begin() + index);
    return true;
}

void TProblemContext::FlagBestCountedDefence(TDefenceResultList& list)
{
    std::vector<TDefenceResult> records;
    records.swap(list.Results);
    if (records.empty() || !DefenceMoves.empty()) return;
    DefenceMoveCounts.clear();
    for (const TDefenceResult& r : records)
        if (r.Count != 0) DefenceMoveCounts[r.Move] = r.Count;

    size_t bestCountIndex = 0, bestValueIndex = 0;
    i64 bestCount = records[0].Count;
    u32 storedValue = 0, bestValue = records[0].Value;
    bool clearFlagSeen = false;
    for (size_t i = 1; i < records.size(); ++i) {
        const TDefenceResult& r = records[i];
        if (!clearFlagSeen && r.Flag == 0) {
            // The first defence that the analysis did not flag is preferred to record 0.
            clearFlagSeen = true;
            bestCountIndex = i;
            bestCount = r.Count;
        } else if (r.Count > bestCount) {
            bestCountIndex = i;
            bestCount = r.Count;
            storedValue = r.Value;
        }
        if (r.Value > bestValue) {
            bestValueIndex = i;
            bestValue = r.Value;
        }
    }
    if (bestCount <= 0) return;
    size_t chosen = bestCountIndex;
    if (bestCount <= 32 && bestValue > 50 && storedValue < bestValue / 3) chosen = bestValueIndex;
    SetDefenceMoveFlag(U32ToMove(records[chosen].Move), true);
}

void TProblemContext::ResetProgress()
{
    TPlatformLockGuard<TPlatformLock> guard(ProblemLock);
    ProgressUnits.clear();
    ProgressDecidedMoves = 0;
    ProgressUnitsDone.store(0);
    ProgressPercent.store(0.0f);
}

void TProblemContext::RegisterProgressUnit(u32 a, u32 b)
{
    TPlatformLockGuard<TPlatformLock> guard(ProblemLock);
    if (ProgressUnits.insert({a, b}).second) ProgressUnitTotal.fetch_add(1);
}

void TProblemContext::TakeInProgressPass(u64 pass, bool lastPass)
{
    if (IsProgressHeld() || pass == 0) return;
    TPlatformLockGuard<TPlatformLock> guard(ProblemLock);
    RaiseProgressScaleLocked(pass);
    if (!lastPass) return;
    // The plan may count passes that do not run (a key ends the relaxation, no move is left open). Counted
    // only by the searched moves, a finished solve would stand below 100 % for good: a plainly wrong figure.
    // So the last pass takes in the units of the passes that do not run. (A pass beyond the plan raised the
    // scale above: counted against the planned total, the figure would run past 100 %.)
    ProgressUnitsDone.fetch_add((ProgressUnitTotal.load() - pass) * ProgressUnitScale.load());
    PublishProgressLocked();
}

void TProblemContext::UpdateProgressPercent()
{
    if (IsProgressHeld()) return;
    // Called by every worker at the end of each job: an atomic increment and an atomic store of the share
    // computed from fresh reads, without ProblemLock. Two threads may store their shares out of order; the next
    // update or pass corrects the figure.
    ProgressUnitsDone.fetch_add(1);
    PublishProgressLocked();
}

void TProblemContext::CountFirstMoveSearch(u64 pass, bool decided)
{
    if (IsProgressHeld() || pass == 0) return;
    TPlatformLockGuard<TPlatformLock> guard(ProblemLock);
    // A pass the plan did not foresee: the count must not run past the planned units.
    RaiseProgressScaleLocked(pass);
    u64 units = 1;
    if (decided) {
        units += ProgressUnitTotal.load() - pass;
        ++ProgressDecidedMoves;
    }
    ProgressUnitsDone.fetch_add(units);
    PublishProgressLocked();
}

void TProblemContext::CompleteProgress()
{
    if (IsProgressHeld()) return;
    TPlatformLockGuard<TPlatformLock> guard(ProblemLock);
    // A solve whose preparation left no first move to search has done its work as well. Without this step a
    // solve that ends before its last planned pass (every move decided early, the final pass left out) would
    // report less than 100 % once it is over.
    RaiseProgressScaleLocked(1);
    if (ProgressUnitScale.load() == 0) ProgressUnitScale.store(1);
    ProgressUnitsDone.store(ProgressUnitTotal.load() * ProgressUnitScale.load());
    PublishProgressLocked();
}

void TProblemContext::RaiseProgressScaleLocked(u64 passes)
{
    const u64 scale = ProgressUnitTotal.load();
    if (passes <= scale) return;
    // The moves decided earlier are spared the new passes too.
    ProgressUnitsDone.fetch_add(ProgressDecidedMoves * (passes - scale));
    ProgressUnitTotal.store(passes);
    PublishProgressLocked();
}

void TProblemContext::PublishProgressLocked()
{
    const double units = (double)ProgressUnitTotal.load() * (double)ProgressUnitScale.load();
    // Without a scale or a total there is no meaningful percentage: keep the previous one.
    if (units <= 0.0) return;
    // The share is capped at 100 %: the plan is the passes (total, one more for every relaxation state a
    // worker thread registers) times the first moves of a pass (scale), but two worker threads may search the
    // same first move in one pass and each counts it, so the units done can run past the plan, and the bare
    // share would show more than 100 % of the work as done.
    const float percent = (float)std::min(100.0, 100.0 * (double)ProgressUnitsDone.load() / units);
    ProgressPercent.store(percent);
}

u64 ReadSolveClock(const TProblemContext& problem)
{
    return problem.SolveClock ? problem.SolveClock(problem) : (u64)GetTickCountMs();
}
