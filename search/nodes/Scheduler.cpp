#include "search/nodes/Scheduler.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FindMate.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/WorkerThreads.h"

namespace {

// Starting workers, every pause and resume and the snapshots of the time lists are serialised over all
// schedulers; the thread that holds it may take it again while it walks into a nested scheduler.
TPlatformRecursiveLock& GlobalSchedulerLock()
{
    static TPlatformRecursiveLock lock(2000);
    return lock;
}

std::atomic<u32> GlobalLiveWorkers{0};
std::atomic<u32> WorkerCapOverride{0};
std::atomic<u64> WorkersStarted{0};
std::atomic<TWatchedProgressSourceSwitch> WorkerEndHook{nullptr};

void SwitchWatchedSource(const TSearchState& from, const TSearchState* to)
{
    if (const TWatchedProgressSourceSwitch hook = WorkerEndHook.load(std::memory_order_acquire)) hook(&from, to);
}

constexpr int QuantumBase[9] = {3, 5, 11, 17, 21, 25, 35, 55, 83};
constexpr int QuantumSecondary[9] = {-1, 0, 1, 2, 3, 5, 8, 13, 21};
constexpr int QuantumMultiplier[9] = {10, 7, 3, 2, 2, 2, 2, 2, 2};

u32 QuantumMilliseconds(int q) { return q > 0 ? (u32)q * 1000 : q == 0 ? 300 : 100; }
u32 QuantumTenths(int q) { return q > 0 ? (u32)q * 10 : q == 0 ? 3 : 1; }

TChessboard* OutermostAncestor(TChessboard* board)
{
    while (board->Parent) board = board->Parent;
    return board;
}

TSearchStateData& StateOf(const TChessboard& board) { return board.PlyStack->SearchState.Data; }

void ShiftIn(std::array<u64, 8>& times, u64 now)
{
    for (int i = 7; i > 0; --i) times[i] = times[i - 1];
    times[0] = now;
}

// The solve state addresses the thread with a stop, or a skip whose depth lies above the stipulation.
bool SolveStateStops(const TChessboard& board)
{
    const TSolveState& st = board.Problem->SolveState;
    if (!st.Addresses(ContextNumberOf(StateOf(board)))) return false;
    const u8 state = st.GetState();
    if (state >= SS_STOP) return true;
    return state == SS_SKIPMOVE && board.Problem->StipulationPlies < st.SkipDepth.load(std::memory_order_acquire);
}

} // namespace

TThreadPriority LowerThreadPriority(TThreadPriority priority)
{
    switch (priority) {
    case TThreadPriority::TimeCritical: return TThreadPriority::Highest;
    case TThreadPriority::Highest: return TThreadPriority::AboveNormal;
    case TThreadPriority::AboveNormal: return TThreadPriority::Normal;
    case TThreadPriority::Normal: return TThreadPriority::BelowNormal;
    case TThreadPriority::BelowNormal: return TThreadPriority::Lowest;
    case TThreadPriority::Lowest: return TThreadPriority::Idle;
    default: return priority;
    }
}

void SetSchedulerWorkerEndHook(TWatchedProgressSourceSwitch hook) { WorkerEndHook.store(hook, std::memory_order_release); }

u64 SchedulerWorkersStarted() { return WorkersStarted.load(std::memory_order_acquire); }

u32 LiveSchedulerWorkers() { return GlobalLiveWorkers.load(std::memory_order_acquire); }

u32 SchedulerWorkerCap()
{
    if (const u32 cap = WorkerCapOverride.load(std::memory_order_acquire)) return cap;
    // Physical memory in MiB x 20 / 100, set when the options file is read (and at start-up for the programs
    // that read none). No lower bound: a cap of 0 starts no worker, and the node searches its moves itself.
    return EngineSettings.SchedulerMemoryQuotaMB.load(std::memory_order_acquire);
}

void SetSchedulerWorkerCap(u32 cap) { WorkerCapOverride.store(cap, std::memory_order_release); }

TScheduler::TScheduler(TChessboard& owner, TScheduler* parent, u8 preferredCount, bool logMoves) : m_LogMoves(logMoves)
{
    Init(owner, parent, preferredCount);
}

TScheduler::TScheduler(TChessboard& owner, TScheduler* parent, u8 preferredCount, bool logMoves, u8 forcedCount)
    : m_LogMoves(logMoves)
{
    Init(owner, parent, preferredCount);
    m_ForcedCount = forcedCount;
    m_Switching = true;
}

TScheduler::~TScheduler() { ShutDown(); }

void TScheduler::Init(TChessboard& owner, TScheduler* parent, u8 preferredCount)
{
    m_Owner = &owner;
    m_Parent = parent;
    m_NodePlies = owner.PliesLeft;
    m_RootPlies = owner.RootPliesLeft;
    m_SchedulerLevels = owner.Problem->SchedulerLevels;
    m_MultithreadingLevels = owner.Problem->MultithreadingLevels;
    m_PreferredCount = preferredCount;
    const int d = m_RootPlies - m_NodePlies;
    const int m = m_MultithreadingLevels, s = m_SchedulerLevels;
    m_Switching = d <= (m + s) * 2 - 2 && d > m * 2 - 2;
    // No pause interval exists yet: the newest pause and resume are the same moment.
    const u64 now = GetTickCountMs();
    for (int i = 0; i < 8; ++i) m_PauseTimes[i] = m_ResumeTimes[i] = now - 500 - (u64)i;
    if (m_Parent) RegisterWithParent();
}

void TScheduler::RegisterWithParent()
{
    std::lock_guard<std::mutex> guard(m_Parent->m_ChildrenLock);
    for (int tries = 0;; ++tries) {
        try {
            m_Parent->m_Children.insert(this);
            break;
        } catch (const std::bad_alloc&) {
            if (tries > 0) std::this_thread::yield();
        }
    }
}

bool TScheduler::IsSlotLive(int slot) const
{
    const TSlot& s = m_Slots[slot];
    return s.NotStarted.load(std::memory_order_acquire) == 0 && s.Done.load(std::memory_order_acquire) == 0;
}

bool TScheduler::IsSlotRunning(int slot) const
{
    return IsSlotLive(slot) && m_Slots[slot].Paused.load(std::memory_order_acquire) == 0;
}

bool TScheduler::AnyOtherRunning(int except) const
{
    const int n = m_MoveCount.load(std::memory_order_acquire);
    for (int j = 0; j < n && j < SchedulerSlotCount; ++j)
        if (j != except && IsSlotRunning(j)) return true;
    return false;
}

int TScheduler::FindFirstLiveSlot() const
{
    if (m_LiveCount.load(std::memory_order_acquire) == 0) return -1;
    for (int j = 0; j < SchedulerSlotCount; ++j)
        if (IsSlotLive(j)) return j;
    return -1;
}

int TScheduler::FindFreeSlot() const
{
    for (int j = 0; j < SchedulerSlotCount; ++j)
        if (m_Slots[j].NotStarted.load(std::memory_order_acquire)) return j;
    return -1;
}

bool TScheduler::ShouldStopBoard(const TChessboard& board) const
{
    if (LoadStopLevel(StateOf(board)) >= 2) return true;
    return SolveStateStops(board);
}

bool TScheduler::ShouldStop() const
{
    return m_ShutDown.load(std::memory_order_acquire) || ShouldStopBoard(*m_Owner);
}

bool TScheduler::ShouldStopSlot(u8 slot) const
{
    const TChessboard* worker = m_Slots[slot].WorkerBoard.load(std::memory_order_acquire);
    if (worker && ShouldStopBoard(*worker)) return true;
    return ShouldStopBoard(*m_Owner);
}

bool TScheduler::IsOnActiveLine() const
{
    for (const TScheduler* a = m_Parent; a; a = a->m_Parent) {
        const int n = a->m_MoveCount.load(std::memory_order_acquire);
        for (int j = 0; j < n && j < SchedulerSlotCount; ++j) {
            const TSlot& s = a->m_Slots[j];
            if (s.NotStarted.load(std::memory_order_acquire)) continue;
            if (s.Paused.load(std::memory_order_acquire)) return false;
            if (a->IsSlotRunning(j)) break;
        }
    }
    return true;
}

TChessboard* TScheduler::PrepareWorkerBoard(bool first)
{
    std::unique_ptr<TChessboard> board;
    try {
        board = std::make_unique<TChessboard>();
        const TSearchStateData& owner = StateOf(*m_Owner);
        *board = *owner.RootBoard;
        board->PlyStack = nullptr;
        TPlyStack* clone = ClonePlyStack(*m_Owner->PlyStack, board.get());
        board->PlyStack = clone;
        TSearchStateData& d = clone->SearchState.Data;
        d.SchedulerKey = m_NodePlies;
        d.SchedulerFirstMove = first ? 1 : 0;
        // The clone copies the owner's stop marks and hand-over mark; the worker starts without them. A stop
        // level, abandon counter or own-stop flag the owner holds (it may be being stopped or paused as the
        // worker is prepared, or a worker thread of its own may be leaving) would give a worker born stopped:
        // its search would answer at once with a "no mate" no search gave, and an own stop would make the
        // node leave as if the worker had stopped itself. An abandon counter left raised also keeps the worker
        // from storing any result. A hand-over mark would make the worker's first FindForcedMate node search
        // the owner's stale hand-over list instead of its own candidates.
        d.StopLevel.store(0, std::memory_order_relaxed);
        d.CancelCount.store(0, std::memory_order_relaxed);
        d.OwnStop = 0;
        d.HandOverMode = 0;
        d.HandOverLevel = m_NodePlies;
        d.HandOverParent = &m_Owner->PlyStack->SearchState;
        d.HandOverParentKey = PlyStackThreadKey(m_Owner->PlyStack);
        // A logging worker writes its lines into the owner thread's moves log (the log's lock is held for a
        // whole line, and only one worker of a scheduler runs at a time); the owner closes the file after
        // every worker has ended.
    } catch (...) {
        if (board) board->ReleasePlyStack();
        return nullptr;
    }
    return board.release();
}

bool TScheduler::StartWorker(const TChessboard& child, u8 slot, u8 moveCount)
{
    if (GlobalLiveWorkers.load(std::memory_order_acquire) >= SchedulerWorkerCap()) return false;
    TPlatformRecursiveLock& global = GlobalSchedulerLock();
    global.Lock();
    for (;;) {
        if (m_ShutDown.load(std::memory_order_acquire)) {
            global.Unlock();
            return false;
        }
        if (m_Busy.load(std::memory_order_acquire)) {
            global.Unlock();
            SleepMilliseconds(1);
            global.Lock();
            continue;
        }
        const u8 level = LoadStopLevel(StateOf(*m_Owner));
        if (level == 0 && !m_Paused.load(std::memory_order_acquire)) break;
        if (level >= 2 || SolveStateStops(*m_Owner)) {
            global.Unlock();
            return false;
        }
        global.Unlock();
        SleepMilliseconds(10);
        global.Lock();
    }
    TSlot& s = m_Slots[slot];
    // A slot is started once: a second start would lose its worker.
    if (!s.NotStarted.load(std::memory_order_acquire) || s.RootCopy) {
        global.Unlock();
        return false;
    }
    if (slot == m_CheckRun && child.BlackKingChecker >= 0 &&
        (child.BlackKingChecker == 64 || child.BlackKingChecker != child.LastMove.To))
        ++m_CheckRun;
    const u16 childPlies = child.PliesLeft;
    // The worker searches the copy of the child that the clone of the owner's ply stack holds in the snapshot
    // of child plies + 1, where the owner node's child slot normally lies. While the owner's ply stack sends its
    // children to the second snapshot block, the clone's snapshot there holds another board: a worker started on
    // it would search a position that is not this node's child and file its verdict under the node's move. Such
    // a start is refused; the node then runs its retries (with their register clean-ups) as after any refused
    // start, since the node cannot tell this refusal from a full register.
    const bool inSnapshots = &child == &m_Owner->PlyStack->Snapshots[childPlies + 1];
    TChessboard* root = inSnapshots ? PrepareWorkerBoard(slot == 0) : nullptr;
    if (!root) {
        global.Unlock();
        return false;
    }
    s.RootCopy.reset(root);
    // The node's move count, which the worker also stores when it begins. Stored here too, before the slot
    // counts as live: the scans of the running slots (PauseRunningSlots, AnyOtherRunning) look below the move
    // count only, and with the count still 0 until the first worker's thread began they would miss it, and a
    // second worker could run beside it.
    m_MoveCount.store(moveCount, std::memory_order_release);
    s.WorkerBoard.store(&root->PlyStack->Snapshots[childPlies + 1], std::memory_order_release);
    s.OwnerChild = &child;
    if (m_ShutDown.load(std::memory_order_acquire)) {
        global.Unlock();
        return false;
    }
    m_LiveCount.fetch_add(1, std::memory_order_acq_rel);
    GlobalLiveWorkers.fetch_add(1, std::memory_order_acq_rel);
    const TThreadPriority base = WorkerThreadPriority(m_Owner->Problem->ThreadPriority);
    // The first move of the active line keeps the problem's priority; every other worker runs two steps lower.
    const TThreadPriority priority = slot == 0 && IsOnActiveLine() ? base : LowerThreadPriority(LowerThreadPriority(base));
    // The worker may end before this thread marks the slot started: the slot counts as live from here.
    s.NotStarted.store(0, std::memory_order_release);
    bool started = false;
    try {
        started = s.Thread.Start([this, slot, moveCount] { SchedulerThreadProc(slot, moveCount); }, WorkerStackSize(child.RootPliesLeft), priority);
    } catch (...) {
        started = false;
    }
    if (!started) {
        s.NotStarted.store(1, std::memory_order_release);
        m_LiveCount.fetch_sub(1, std::memory_order_acq_rel);
        GlobalLiveWorkers.fetch_sub(1, std::memory_order_acq_rel);
        s.WorkerBoard.store(nullptr, std::memory_order_release);
        s.OwnerChild = nullptr;
        TChessboard* copy = s.RootCopy.release();
        copy->ReleasePlyStack();
        delete copy;
        global.Unlock();
        return false;
    }
    WorkersStarted.fetch_add(1, std::memory_order_relaxed);
    global.Unlock();
    return true;
}

void TScheduler::SchedulerThreadProc(u8 slot, u8 moveCount)
{
    m_MoveCount.store(moveCount, std::memory_order_release);
    TSlot& s = m_Slots[slot];
    TChessboard& board = *s.WorkerBoard.load(std::memory_order_acquire);
    TSearchStateData& d = StateOf(board);
    d.RootBoard = OutermostAncestor(&board);
    TSearchResult result = SR_NOMATE;
    try {
        const bool edge = board.PliesLeft >= 17 && board.RootPliesLeft - board.PliesLeft <= 9 &&
                          !((board.Heur & SH_KEEPKINGONTHEEDGE) && d.KeepKingOnTheEdgeStrict) &&
                          board.BlackKingEdgeDistance() == 0 && IsBlackKingDrivenToEdgeAfterWhiteMove(board);
        if (m_LogMoves)
            result = edge ? SearchDefenderRepliesWithEdgeRetry<true>(board) : SearchDefenderReplies<SM_SOLVE, true>(board);
        else
            result = edge ? SearchDefenderRepliesWithEdgeRetry<false>(board) : SearchDefenderReplies<SM_SOLVE, false>(board);
    } catch (...) {
        s.Failed.store(true, std::memory_order_release);
        result = SR_NOMATE;
    }
    if (d.OwnStop) s.OwnStop.store(true, std::memory_order_release);
    // A move put off by a skip already counts as doubtful: the stopped search's answer proves nothing.
    u8 pending = SchedulerResultPending;
    const bool stored = s.Result.compare_exchange_strong(pending, (u8)result, std::memory_order_acq_rel);
    // Every worker that mates names its slot; the node takes whichever mate it reads, after any wait, each one
    // proved: only a search that ran to its end with a mate, whose result is the slot's, sets it.
    if (stored && result == SR_MATE && !s.Failed.load(std::memory_order_relaxed))
        m_MatingSlot.store((u8)(slot + 1), std::memory_order_release);
    FinishWorker(slot, board);
}

void TScheduler::ExchangeRepetitionValue(u8 slot, TChessboard& board)
{
    // The slot's value and the worker's per-ply value change places: the node reads the worker's bound from the
    // slot, and the worker's ply keeps what the slot held. The value is the one of the child's ply (the ply one
    // below the node, indexed by the child's plies left): the node merges it into its own value of that ply, as
    // it does after a search of the child on its own thread, where the child's search leaves its bound there.
    // The worker's board is the child, and a search stores its node's value at its board's own ply, as the
    // core search, the FindForcedMate worker and the core-search workers read it. Taken one ply further down,
    // the value would be one no search of the child wrote (0, or a grandchild's left-over), and the child's
    // repetition bound, which the node must take over, would be lost.
    u16& value = StateOf(board).PerPlyWord[board.PliesLeft];
    value = m_Slots[slot].RepetitionValue.exchange(value, std::memory_order_acq_rel);
}

// No solve-state reset is passed on to the owner here: no node of a worker writes the problem's shared solve
// state for its own thread, so there is no such flag. A thread stops itself with its own mark (OwnStop):
// written into the shared state, its stop would end other threads' moves and overwrite the user's pause or
// skip, a request lost.
void TScheduler::FinishWorker(u8 slot, TChessboard& board)
{
    TSlot& s = m_Slots[slot];
    {
        TPlatformLockGuard<TPlatformLock> guard(m_Lock);
        ExchangeRepetitionValue(slot, board);
        s.Done.store(1, std::memory_order_release);
        // The panel that watched this worker follows the owner's search, unless the owner is a scheduler worker
        // itself (it ends in its turn).
        const TSearchState& owner = m_Owner->PlyStack->SearchState;
        SwitchWatchedSource(board.PlyStack->SearchState, owner.Data.SchedulerKey != 0 ? nullptr : &owner);
        board.PlyStack->SearchState.ResetPlyArrays();
        // The processor goes to the worker the owner resumes next.
        std::this_thread::yield();
        // The live counts fall under the scheduler lock too: a pick or a walk for the lowest live slot taken
        // under it never sees a done slot counted live.
        m_LiveCount.fetch_sub(1, std::memory_order_acq_rel);
        GlobalLiveWorkers.fetch_sub(1, std::memory_order_acq_rel);
        // The end lock is only ever taken alone or inside this one, never the other way round.
        std::lock_guard<std::mutex> endGuard(m_EndLock);
        s.Ended.store(1, std::memory_order_release);
    }
    m_EndSignal.notify_all();
}

int TScheduler::GetTimeQuantum(u8 slot) const
{
    const int m = m_MultithreadingLevels, sl = m_SchedulerLevels;
    const int level = (m_RootPlies - 2 * m - m_NodePlies + 2) / 2;
    const u8 live = m_LiveCount.load(std::memory_order_acquire);
    int base, secondary, multiplier;
    if (level > sl) {
        base = 6;
        multiplier = 1;
        secondary = slot < m_ForcedCount ? 2 : live > 1 ? -1 : 2;
    } else {
        const int k = std::clamp(sl - level, 0, 8);
        base = QuantumBase[k];
        secondary = QuantumSecondary[k];
        multiplier = QuantumMultiplier[k];
    }
    bool liveBelow = false;
    for (int j = 0; j < slot; ++j)
        if (IsSlotLive(j)) {
            liveBelow = true;
            break;
        }
    if (live == 1 || slot == 0 || !liveBelow) return base;
    if (slot >= m_CheckRun && slot >= m_PreferredCount) return secondary;
    if (secondary > 0) return multiplier * secondary;
    return secondary < 0 ? 1 : 2;
}

u32 TScheduler::GetRunningTimeSince(u64 t0, u32 timeout, u8 workerStopLevel) const
{
    std::array<u64, 8> pauses, resumes;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GlobalSchedulerLock());
        pauses = m_PauseTimes;
        resumes = m_ResumeTimes;
    }
    const u64 now = GetTickCountMs();
    const u64 p = pauses[0], r = resumes[0];
    if (r <= t0) {
        if (p < r) return timeout;
        if (p == r) return workerStopLevel != 0 ? 0 : timeout;
        return p < t0 ? 0 : (u32)(p - t0);
    }
    const bool runningNow = r > p || (r == p && workerStopLevel == 0);
    // Running intervals: each resume up to the next pause and, while the scheduler runs now, also the newest
    // resume up to now and everything from t0 up to the oldest recorded pause. The time before the oldest pause
    // counts only then: with the scheduler paused now, the pauses and resumes alternate back from a pause, so
    // the oldest entry is a resume, the time before it was paused time, and the span from it to the oldest
    // pause is already the first resume's interval.
    struct TEvent { u64 Time; bool Resume; };
    std::vector<TEvent> events;
    for (u64 t : pauses) events.push_back({t, false});
    for (u64 t : resumes) events.push_back({t, true});
    std::sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) { return a.Time < b.Time; });
    u64 total = 0;
    auto add = [&](u64 from, u64 to) {
        from = std::max(from, t0);
        to = std::min(to, now);
        if (to > from) total += to - from;
    };
    bool seenPause = false;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].Resume) {
            if (!seenPause && runningNow) add(0, events[i].Time);
            seenPause = true;
            continue;
        }
        size_t j = i + 1;
        while (j < events.size() && events[j].Resume) ++j;
        if (j < events.size()) add(events[i].Time, events[j].Time);
        else if (runningNow) add(events[i].Time, now);
        i = j - 1;
    }
    // At most the timeout, so the 32-bit answer never wraps; the callers compare it with the timeout only.
    return (u32)std::min<u64>(total, timeout);
}

void TScheduler::ApplySkipRule(u8 slot)
{
    const TChessboard* worker = m_Slots[slot].WorkerBoard.load(std::memory_order_acquire);
    if (!worker) return;
    TSolveState& st = m_Owner->Problem->SolveState;
    if (st.GetState() != SS_SKIPMOVE) return;
    // One request, read in one go: only that one is put back below (a newer skip stays for its node).
    const TSolveState::TRequestView seen = st.ReadRequest();
    const u16 context = ContextNumberOf(StateOf(*worker));
    if (seen.State != SS_SKIPMOVE || (seen.Target != SS_ALL_THREADS && seen.Target != context)) return;
    if (seen.SkipDepth != (u16)(worker->PliesLeft | 1)) return;
    TSlot& s = m_Slots[slot];
    u8 pending = SchedulerResultPending;
    if (!s.Done.load(std::memory_order_acquire) &&
        s.Result.compare_exchange_strong(pending, (u8)SR_DOUBTFUL, std::memory_order_acq_rel)) {
        // The move is put off: its worker is no longer waited for and proves nothing. It is stopped here, not
        // left held until the shut-down: a held worker never ends, so it would count as live for the whole
        // node, and a node whose starts fail waits for its live workers to end before it searches the move
        // itself; it would wait for this one forever.
        s.Done.store(1, std::memory_order_release);
        StateOf(*worker).StopLevel.store(2, std::memory_order_release);
        CountSkipCut(st, StateOf(*m_Owner));
    }
    st.RestoreAfterSkipIfStill(seen);
}

u8 TScheduler::WaitForWorkerResult(u8 slot)
{
    TSlot& s = m_Slots[slot];
    if (s.Done.load(std::memory_order_acquire)) return s.Result.load(std::memory_order_acquire);
    for (int tries = 0;; ++tries) {
        try {
            m_Pending.insert(slot);
            break;
        } catch (const std::bad_alloc&) {
            if (tries > 0) std::this_thread::yield();
        }
    }
    int q = 0;
    for (;;) {
        while ((m_Paused.load(std::memory_order_acquire) || LoadStopLevel(StateOf(*m_Owner)) == 1) && !ShouldStopSlot(slot))
            SleepMilliseconds(10);
        // The quantum is taken before the slot is resumed.
        q = GetTimeQuantum(slot);
        if (!s.Paused.load(std::memory_order_acquire)) break;
        if (AnyOtherRunning(slot)) PauseRunningSlots();
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GlobalSchedulerLock());
        const bool ownerRuns = !m_Paused.load(std::memory_order_acquire) && LoadStopLevel(StateOf(*m_Owner)) != 1;
        if (ownerRuns || ShouldStopSlot(slot)) {
            SetSlotPaused(slot, false, false);
            // A resume that left the slot paused (another slot runs again: the parent's resume of the whole
            // scheduler puts back the paused flags it saved) goes back to the holding loop rather than on to the
            // wait. The worker would stay held for the whole wait: a quantum of up to 83 s spent with no worker
            // running and charged to a slot that did not run, and a stop that reaches the node through its stop
            // level alone (which a held worker does not see) would land only when that quantum ran out, far
            // later than 100 ms.
            if (!s.Paused.load(std::memory_order_acquire) || s.Done.load(std::memory_order_acquire)) break;
        }
    }
    u32 timeout = QuantumMilliseconds(q);
    auto finished = [&] { return s.Ended.load(std::memory_order_acquire) != 0 || s.Done.load(std::memory_order_acquire) != 0; };
    auto waitFor = [&](u32 ms) {
        std::unique_lock<std::mutex> lock(m_EndLock);
        return m_EndSignal.wait_for(lock, std::chrono::milliseconds(ms), finished);
    };
    u64 t0 = GetTickCountMs();
    bool usedUp = false;
    if (!waitFor(timeout)) {
        for (;;) {
            if (finished()) break;
            const TChessboard* worker = s.WorkerBoard.load(std::memory_order_acquire);
            const u32 ran = GetRunningTimeSince(t0, timeout, worker ? LoadStopLevel(StateOf(*worker)) : 0);
            while (m_Paused.load(std::memory_order_acquire) && !ShouldStopSlot(slot) && !finished()) SleepMilliseconds(10);
            if (finished()) break;
            // A stop of the slot ends its quantum too. A stop that reaches the node's thread through its stop
            // level alone (the driver's stop of its other workers once one has the key, a launcher's stop of its
            // workers after a mate) does not reach this scheduler's workers: without the test the node would
            // wait out the rest of the quantum, seconds, before it leaves, a stop that lands far later than
            // 100 ms (this project's rule).
            if (ran + 30 >= timeout || ShouldStopSlot(slot)) {
                usedUp = true;
                break;
            }
            timeout -= ran;
            // A pause of the whole scheduler that began since is sat out before the rest of the quantum is
            // timed: the time paused is not the worker's.
            while (m_Paused.load(std::memory_order_acquire) && !ShouldStopSlot(slot) && !finished()) SleepMilliseconds(10);
            if (finished()) break;
            t0 = GetTickCountMs();
            if (waitFor(timeout)) break;
        }
    }
    if (usedUp) {
        SetSlotPaused(slot, true, false);
        s.TimeUsed += QuantumTenths(q);
        if (!finished()) {
            if (AnyOtherRunning(slot)) PauseRunningSlots();
            // A move that the skip rule puts off stays in the pending set as well: PickSlotToRun hands it back
            // first, and the wait on it gives its doubtful result.
            ApplySkipRule(slot);
            return SchedulerResultPending;
        }
    }
    // The worker has finished: its result is final.
    {
        std::unique_lock<std::mutex> lock(m_EndLock);
        m_EndSignal.wait(lock, [&] { return s.Ended.load(std::memory_order_acquire) != 0 || s.Done.load(std::memory_order_acquire) != 0; });
    }
    s.Done.store(1, std::memory_order_release);
    if (AnyOtherRunning(slot)) PauseRunningSlots();
    ApplySkipRule(slot);
    m_Pending.erase(slot);
    return s.Result.load(std::memory_order_acquire);
}

u16 TScheduler::PickSlotToRun(bool allow)
{
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it) {
        const u8 slot = *it;
        if (m_Slots[slot].Done.load(std::memory_order_acquire)) {
            m_Pending.erase(it);
            return slot;
        }
    }
    const int live = m_LiveCount.load(std::memory_order_acquire);
    if (allow && m_Switching) {
        if (live == 0) return NoSlotToRun;
        u32 smallest = UINT32_MAX;
        int seen = 0;
        for (int j = 0; j < SchedulerSlotCount && seen < live; ++j)
            if (IsSlotLive(j)) {
                ++seen;
                smallest = std::min(smallest, m_Slots[j].TimeUsed);
            }
        const int m = m_MultithreadingLevels, sl = m_SchedulerLevels;
        const int level = (m_RootPlies - 2 * m - m_NodePlies + 2) / 2;
        const int base = level > sl ? 6 : QuantumBase[std::clamp(sl - level, 0, 8)];
        if (smallest != UINT32_MAX && smallest >= (u32)base * 10) return NoSlotToRun;
    }
    TPlatformLockGuard<TPlatformLock> guard(m_Lock);
    int best = -1;
    for (int j = 0; j < SchedulerSlotCount; ++j) {
        if (!IsSlotLive(j)) continue;
        if (best < 0) {
            best = j;
            if (m_LiveCount.load(std::memory_order_acquire) == 1) break;
            continue;
        }
        const u32 f = (u32)(j - best) + (j < m_CheckRun || j < m_PreferredCount ? 2 : 4);
        if (m_Slots[best].TimeUsed > m_Slots[j].TimeUsed * f) best = j;
        else break;
    }
    if (best >= 0) return (u16)best;
    // No live slot, but a pending one whose worker ended after the walk of the pending set above (the walk
    // reads the done flags without the lock): it is named here rather than answered with NoSlotToRun. The
    // node's drain ends at NoSlotToRun and shuts the scheduler down, so that worker's result would never be
    // collected: a mate it proved would be lost, a doubtful or failed move taken as refuted (a "no mate" that
    // no search gave).
    for (const u8 slot : m_Pending)
        if (m_Slots[slot].Ended.load(std::memory_order_acquire)) return slot;
    return NoSlotToRun;
}

bool TScheduler::SetSlotPaused(u8 slot, bool pause, bool restore)
{
    TSlot& s = m_Slots[slot];
    if (s.Done.load(std::memory_order_acquire)) return false;
    TPlatformRecursiveLock& global = GlobalSchedulerLock();
    if (!restore)
        while (m_Busy.load(std::memory_order_acquire)) std::this_thread::yield();
    TPlatformLockGuard<TPlatformRecursiveLock> globalGuard(global);
    bool resumed = false;
    {
        TPlatformLockGuard<TPlatformLock> guard(m_Lock);
        if (s.Done.load(std::memory_order_acquire)) return false;
        TChessboard* worker = s.WorkerBoard.load(std::memory_order_acquire);
        if (!worker) return false;
        std::atomic<u8>& level = StateOf(*worker).StopLevel;
        if (pause) {
            if (restore) s.SavedPaused = s.Paused.load(std::memory_order_relaxed);
            if (!m_ShutDown.load(std::memory_order_acquire)) {
                s.Paused.store(1, std::memory_order_release);
                // The stop level goes to 1 from 0 only (1 stays 1): a worker at 2 or more is being stopped
                // (StopWorkers, the shut-down), and written down to 1 it would only pause, then run on when
                // resumed: the stop would be lost and the stopped worker would search on.
                u8 run = 0;
                level.compare_exchange_strong(run, 1, std::memory_order_acq_rel);
            }
        } else if (restore) {
            const u8 paused = s.SavedPaused || AnyOtherRunning(slot) ? 1 : 0;
            s.Paused.store(paused, std::memory_order_release);
            u8 current = level.load(std::memory_order_acquire);
            const u8 wanted = paused && !s.Done.load(std::memory_order_acquire) ? 1 : 0;
            // A stop (2 or more) is never lowered here.
            while (current < 2 && !level.compare_exchange_weak(current, wanted, std::memory_order_acq_rel)) {}
            resumed = current < 2 && wanted == 0;
        } else if (!AnyOtherRunning(slot)) {
            s.Paused.store(0, std::memory_order_release);
            u8 held = 1;
            level.compare_exchange_strong(held, 0, std::memory_order_acq_rel);
            resumed = true;
        }
    }
    if (m_ShutDown.load(std::memory_order_acquire)) return resumed;
    TScheduler* handled = PropagateIntoWorker(slot, pause);
    if (pause) PauseChildren(handled);
    return resumed;
}

// A worker that waits in a scheduler of its own holds that scheduler's running worker too. Returns the scheduler
// paused or resumed, or null.
TScheduler* TScheduler::PropagateIntoWorker(u8 slot, bool pause)
{
    TChessboard* worker = m_Slots[slot].WorkerBoard.load(std::memory_order_acquire);
    if (!worker || m_Slots[slot].Done.load(std::memory_order_acquire)) return nullptr;
    TSearchState& state = worker->PlyStack->SearchState;
    for (int tries = 0; !state.Lock.try_lock(); ++tries) {
        if (m_ShutDown.load(std::memory_order_acquire)) return nullptr;
        if (tries >= 4000) std::this_thread::yield();
    }
    std::lock_guard<std::mutex> guard(state.Lock, std::adopt_lock);
    // The map is held until the call returns: its owner erases an entry under this lock before it frees it.
    auto it = state.LevelEntries.find(m_NodePlies);
    if (it == state.LevelEntries.end() || it == state.LevelEntries.begin()) return nullptr;
    --it;
    TScheduler* own = reinterpret_cast<TScheduler*>(it->second);
    if (own) own->SetPaused(pause);
    return own;
}

// Pauses every child but `except` (the one the propagation into the worker has just paused). The children lock
// is held over the whole walk, each call included: a child's shut-down removes it from the set under this lock
// before it is freed, so a walk that let go of the lock around a call could pause a child that is being freed.
// With the lock held the set cannot change during the walk, so the walk never needs to start over.
void TScheduler::PauseChildren(TScheduler* except)
{
    std::lock_guard<std::mutex> guard(m_ChildrenLock);
    for (TScheduler* child : m_Children)
        if (child != except) child->SetPaused(true);
}

void TScheduler::PauseRunningSlots()
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GlobalSchedulerLock());
    const int n = m_MoveCount.load(std::memory_order_acquire);
    for (int j = 0; j < n && j < SchedulerSlotCount; ++j)
        if (IsSlotRunning(j)) SetSlotPaused((u8)j, true, false);
}

bool TScheduler::SetPaused(bool pause)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GlobalSchedulerLock());
    if (m_ShutDown.load(std::memory_order_acquire)) return false;
    if (pause == m_Paused.load(std::memory_order_acquire)) return false;
    m_Busy.store(true, std::memory_order_release);
    if (pause) m_Paused.store(true, std::memory_order_release);
    bool resumed = false;
    for (int j = 0; j < SchedulerSlotCount; ++j) {
        TSlot& s = m_Slots[j];
        if (IsSlotLive(j)) {
            if (SetSlotPaused((u8)j, pause, true) && !pause) {
                resumed = true;
                break;
            }
        } else if (s.NotStarted.load(std::memory_order_acquire)) {
            if (TChessboard* worker = s.WorkerBoard.load(std::memory_order_acquire)) {
                std::atomic<u8>& level = StateOf(*worker).StopLevel;
                u8 current = level.load(std::memory_order_acquire);
                while (current < 2 && !level.compare_exchange_weak(current, pause ? 1 : 0, std::memory_order_acq_rel)) {}
            }
        }
    }
    if (pause) {
        ShiftIn(m_PauseTimes, GetTickCountMs());
    } else {
        ShiftIn(m_ResumeTimes, GetTickCountMs());
        m_Paused.store(false, std::memory_order_release);
    }
    m_Busy.store(false, std::memory_order_release);
    return resumed;
}

void TScheduler::RaiseStop()
{
    m_ShutDown.store(true, std::memory_order_release);
    for (int j = 0; j < SchedulerSlotCount; ++j) {
        if (m_Slots[j].NotStarted.load(std::memory_order_acquire)) continue;
        TChessboard* worker = m_Slots[j].WorkerBoard.load(std::memory_order_acquire);
        if (!worker || m_Slots[j].Ended.load(std::memory_order_acquire)) continue;
        TSearchState& state = worker->PlyStack->SearchState;
        RaiseCancelCount(state.Data);
        state.Data.StopLevel.store(2, std::memory_order_release);
        // The worker's own schedulers stop at once too, not only when its node next looks; the worker's map then
        // forgets this scheduler.
        std::lock_guard<std::mutex> guard(state.Lock);
        for (auto& [plies, pointer] : state.LevelEntries)
            if (plies < m_NodePlies && pointer) reinterpret_cast<TScheduler*>(pointer)->RaiseStop();
        state.LevelEntries.erase(m_NodePlies);
    }
}

// The stop goes down the subtree through RaiseStop, which only raises stops; each scheduler's own owner thread
// joins that scheduler's workers. A StopWorkers that called itself for the schedulers of its workers would join
// their threads from this thread while their owner thread may be starting or joining the same threads: two
// threads at once on one thread handle, a crash. The subtree still ends before this returns: a worker ends only
// after its own node has shut its scheduler down, and that shut-down joins its workers.
void TScheduler::StopWorkers()
{
    RaiseStop();
    for (int j = 0; j < SchedulerSlotCount; ++j) {
        TSlot& s = m_Slots[j];
        if (s.Thread.IsStarted()) s.Thread.Join();
    }
}

void TScheduler::ShutDown()
{
    if (!m_Owner) return;
    m_ShutDown.store(true, std::memory_order_release);
    {
        TSearchState& state = m_Owner->PlyStack->SearchState;
        std::lock_guard<std::mutex> guard(state.Lock);
        auto it = state.LevelEntries.find(m_NodePlies);
        if (it != state.LevelEntries.end() && it->second == reinterpret_cast<u64>(this)) state.LevelEntries.erase(it);
    }
    while (m_Busy.load(std::memory_order_acquire)) std::this_thread::yield();
    // Serialises with a pause or resume that began before the shut-down flag was seen.
    { TPlatformLockGuard<TPlatformRecursiveLock> guard(GlobalSchedulerLock()); }
    StopWorkers();
    for (TSlot& s : m_Slots) {
        if (!s.RootCopy) continue;
        // No progress entry of the worker's own goes with it: a scheduler worker reports under the key of the
        // thread whose node handed it its move (its hand-over level is the node's plies), so the window never
        // numbered it.
        SwitchWatchedSource(s.RootCopy->PlyStack->SearchState, &m_Owner->PlyStack->SearchState);
        s.WorkerBoard.store(nullptr, std::memory_order_release);
        s.RootCopy->ReleasePlyStack();
        s.RootCopy.reset();
    }
    if (m_Parent) {
        std::lock_guard<std::mutex> guard(m_Parent->m_ChildrenLock);
        m_Parent->m_Children.erase(this);
    }
    m_Owner = nullptr;
}
