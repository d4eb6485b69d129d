/*
 * Makes a search thread obey the shared solve state and its own stop level. Between moves a node
 * polls the state and then goes on, sleeps, leaves, or serves a skip by reordering its list and
 * restoring the saved state. Waiting loops keep testing for a stop, so a thread cannot hang on a
 * state change that is being refused.
 */
#include "search/SolveStatePolling.h"

#include <thread>

#include "platform/Threads.h"
#include "problems/ProblemContext.h"

namespace {

constexpr u32 PauseSleepMs = 100;
constexpr u32 HoldSleepMs = 10;

bool IsStopAddressing(const TSolveState& st, u16 context) { return st.IsStopped() && st.Addresses(context); }

// Puts the put-off move behind its successor (mode 1) or at the end of the list (other modes).
void PutOffMove(TMove* moves, u8 count, int index, u8 mode)
{
    // The move put off is the one before index, so index must be at least 1. With A B C D and
    // index 2, mode 1 gives A C B D and the other modes give A C D B.
    if (mode == 1) {
        const TMove m = moves[index - 1];
        moves[index - 1] = moves[index];
        moves[index] = m;
        return;
    }
    const TMove m = moves[index - 1];
    for (int k = index - 1; k + 1 < count; ++k) moves[k] = moves[k + 1];
    moves[count - 1] = m;
}

// The state saved by the skip request goes back, unless a stop arrived in the meantime.
// False when the node is to leave.
bool PutBackSavedState(TChessboard& board)
{
    TProblemContext& problem = *board.Problem;
    TSolveState& st = problem.SolveState;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    // The saved pair is written under the spin byte, so it is read under it too.
    st.LockSpin();
    const u8 savedState = st.SavedState;
    const u16 savedTarget = st.SavedTarget;
    st.UnlockSpin();
    while (!problem.SetSolveStateIfNotStopped(savedState, savedTarget)) {
        // The put-back can be refused by a stop meant for another thread, so the loop ends only
        // when this thread is addressed or called off.
        if (IsStopAddressing(st, ContextNumberOf(s)) || LoadStopLevel(s) >= 2) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

bool IsThreadCalledBack(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (LoadStopLevel(s) >= 2) return true;
    const TSolveState& st = board.Problem->SolveState;
    // The comparison relies on the order of the state values: everything from SS_SKIPMOVE upwards,
    // stops included, calls the thread back.
    return st.GetState() >= SS_SKIPMOVE && st.Addresses(ContextNumberOf(s));
}

bool IsThreadStopped(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    return LoadStopLevel(s) >= 2 || IsStopAddressing(board.Problem->SolveState, ContextNumberOf(s));
}

int PollSolveStateBetweenMoves(TChessboard& board, bool whiteNode, bool reorder, TMove* moves, u8 count, int& index)
{
    TSolveState& st = board.Problem->SolveState;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u16 context = ContextNumberOf(s);
    const u16 plies = board.PliesLeft;
    for (;;) {
        const u8 state = st.GetState();
        if (state == SS_RUN || !st.Addresses(context)) return PollGoOn;
        if (state >= SS_STOP) return SR_NOMATE;
        if (state == SS_PAUSE) {
            SleepMilliseconds(PauseSleepMs);
            continue;
        }
        const u16 skipDepth = st.SkipDepth.load(std::memory_order_acquire);
        if (plies < skipDepth) {
            st.SkipCuts.fetch_add(1, std::memory_order_relaxed);
            // With skip depth 6, a White node at 5 plies answers mate, while one at 4 plies or a
            // Black node answers no mate.
            return whiteNode && skipDepth - plies == 1 ? SR_MATE : SR_NOMATE;
        }
        const u8 mode = st.SkipMode.load(std::memory_order_acquire);
        if (reorder && mode != 0 && index > 0) {
            PutOffMove(moves, count, index, mode);
            // The successor has moved into the slot at index - 1, so without this step back it
            // would never be searched.
            --index;
            PublishMoveList(s, plies, moves, count);
        }
        // After a successful put-back the loop reads the state again, so a restored pause still
        // takes effect before the next move.
        if (!PutBackSavedState(board)) return SR_NOMATE;
    }
}

int WaitWhileThreadHeld(const TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    // Level 1 holds the thread here, 0 releases it, and 2 or more makes IsThreadStopped end the
    // wait.
    while (LoadStopLevel(s) != 0) {
        if (IsThreadStopped(board)) return SR_NOMATE;
        SleepMilliseconds(HoldSleepMs);
    }
    return PollGoOn;
}

bool StopOwnThread(TChessboard& board)
{
    TProblemContext& problem = *board.Problem;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    while (!problem.RaiseSolveState(SS_STOP, ContextNumberOf(s))) {
        if (IsThreadStopped(board)) return false;
        std::this_thread::yield();
    }
    // Set only once the stop was accepted, so a thread stopped from outside does not mark the stop
    // as its own.
    s.OwnStop = 1;
    return true;
}
