#include "search/searchstate/SolveStatePolling.h"

#include <thread>

#include "platform/Threads.h"
#include "problems/ProblemContext.h"

namespace {

// A paused thread looks again in steps of 10 ms, so that a stop or a resume that comes meanwhile takes hold at
// once. Not in steps of 100 ms: a stop, skip or pause must land within 100 ms of its request, and a 100 ms sleep
// alone uses that up: one that came at the start of such a step would land only when the step ended, later than
// 100 ms once the sleep overruns on a busy machine or the node's way out comes on top.
constexpr u32 PauseSleepMs = 10;
constexpr u32 HoldSleepMs = 10;

bool IsStopAddressing(TSolveState& st, u16 context) { return st.AimOfStop(context) == TSolveState::StopForThisThread; }

} // namespace

bool IsThreadCalledBack(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (LoadStopLevel(s) >= 2 || s.OwnStop) return true;
    const TSolveState& st = board.Problem->SolveState;
    return st.GetState() >= SS_SKIPMOVE && st.Addresses(ContextNumberOf(s));
}

bool IsThreadStopped(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    return LoadStopLevel(s) >= 2 || s.OwnStop || IsStopAddressing(board.Problem->SolveState, ContextNumberOf(s));
}

bool IsThreadStoppedFromOutside(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    return LoadStopLevel(s) >= 2 || IsStopAddressing(board.Problem->SolveState, ContextNumberOf(s));
}

int PollSolveStateBetweenMovesSlowPath(TChessboard& board, bool whiteNode, bool reorder, TMove* moves, u8 count, int& index,
                                       bool goOnAfterSkip)
{
    TSolveState& st = board.Problem->SolveState;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u16 context = ContextNumberOf(s);
    const u16 plies = board.PliesLeft;
    for (;;) {
        if (s.OwnStop) return SR_NOMATE;
        const u8 state = st.GetState();
        if (state == SS_RUN || !st.Addresses(context)) return PollGoOn;
        if (state >= SS_STOP) return SR_NOMATE;
        if (state == SS_PAUSE) {
            SleepMilliseconds(PauseSleepMs);
            continue;
        }
        const u16 skipDepth = st.SkipDepth.load(std::memory_order_acquire);
        if (plies < skipDepth) {
            CountSkipCut(st, s);
            return whiteNode && skipDepth - plies == 1 ? SR_MATE : SR_NOMATE;
        }
        // The list is reordered in place; a node that never published it leaves its ply as it is. Published
        // from here, the list would stay on the ply after the node returned, without the guard that takes it
        // back (TPublishedMoveList), and the progress panel, on another thread, would read moves out of a
        // dead frame. A node that wants its reordered list seen publishes it itself, under that guard.
        if (ServeSkipRequest(st, reorder, index, count, moves) && s.MoveList[plies] == moves) s.MoveCount[plies] = count;
        if (st.AimOfStop(context) == TSolveState::StopForAnotherThread) {
            const int waited = WaitOutOtherThreadsStop(board);
            if (waited != PollGoOn) return waited;
        }
        // The saved state is back (or a stop for another thread was waited out): a node that goes on after a
        // skip takes up the move now at `index` at once, and a pause the skip had saved takes hold at the
        // thread's next poll, before the first move of the node below or the next one here, a few
        // milliseconds on. A stop that addresses the thread still ends the node here.
        if (goOnAfterSkip && !IsStopAddressing(st, context)) return PollGoOn;
    }
}

int WaitOutOtherThreadsStop(const TChessboard& board)
{
    TSolveState& st = board.Problem->SolveState;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u16 context = ContextNumberOf(s);
    for (;;) {
        if (LoadStopLevel(s) >= 2 || s.OwnStop) return SR_NOMATE;
        const TSolveState::TStopAim aim = st.AimOfStop(context);
        if (aim == TSolveState::StopForThisThread) return SR_NOMATE;
        if (aim == TSolveState::StopForAnotherThread) {
            std::this_thread::yield();
            continue;
        }
        if (st.RestoreAfterLiftedStop()) return PollGoOn;
    }
}

bool ShouldLeaveProbeSlowPath(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const TSolveState& st = board.Problem->SolveState;
    for (;;) {
        if (IsThreadCalledBack(board) || IsThreadStopped(board)) return true;
        const bool paused = st.GetState() == SS_PAUSE && st.Addresses(ContextNumberOf(s));
        if (!paused && LoadStopLevel(s) == 0) return false;
        SleepMilliseconds(HoldSleepMs);
    }
}

int WaitWhileThreadHeldSlowPath(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    while (LoadStopLevel(s) != 0) {
        if (IsThreadStopped(board)) return SR_NOMATE;
        SleepMilliseconds(HoldSleepMs);
    }
    return PollGoOn;
}

bool StopOwnThread(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (IsThreadStopped(board)) return false;
    s.OwnStop = 1;
    return true;
}

bool LiftOwnThreadStop(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (!s.OwnStop) return false;
    s.OwnStop = 0;
    return true;
}
