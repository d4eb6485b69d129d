// How a search thread answers the solve state: the polls between moves, the hold of a worker by its
// stop level, and the stop a node puts on its own thread.
//
// A state addresses the thread when its target is all threads or the thread's context number. The
// state is read without the spin byte; only the transitions (put-back of a skip, own stop) take it.
#pragma once
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "problems/SolveState.h"
#include "search/searchstate/SearchResult.h"

// Answer of the polls when the node goes on with its loop.
constexpr int PollGoOn = 100;

inline u8 LoadStopLevel(const TSearchStateData& s) { return s.StopLevel.load(std::memory_order_acquire); }
inline u8 LoadCancelCount(const TSearchStateData& s) { return s.CancelCount.load(std::memory_order_acquire); }
// A scheduler that stops a worker raises its count; the count stays at 255 from there on, so that no number
// of stops ever brings it back to 0 (which reads as "never stopped" and would let the worker store results).
inline void RaiseCancelCount(TSearchStateData& s)
{
    u8 seen = s.CancelCount.load(std::memory_order_acquire);
    while (seen != 255 && !s.CancelCount.compare_exchange_weak(seen, (u8)(seen + 1), std::memory_order_acq_rel)) {
    }
}
inline u16 ContextNumberOf(const TSearchStateData& s) { return (u16)s.ContextNumber; }
// A search of the thread whose search state is `s` leaves early because of a skip request: the cut is
// counted for the whole solve (TSolveState::SkipCuts) and for the thread (SkipCutsMet).
inline void CountSkipCut(TSolveState& st, TSearchStateData& s)
{
    st.SkipCuts.fetch_add(1, std::memory_order_acq_rel);
    ++s.SkipCutsMet;
}
bool ShouldLeaveProbeSlowPath(const TChessboard& board);

// A skip or a stop addresses the thread, or its stop level says leave: the node leaves without
// storing anything.
bool IsThreadCalledBack(const TChessboard& board);
// A stop addresses the thread or its stop level says leave.
bool IsThreadStopped(const TChessboard& board);
// The same without the thread's own stop: a stop from outside (the user's, or the launcher's stop level).
bool IsThreadStoppedFromOutside(const TChessboard& board);

// The poll of a loop outside the search nodes that may run for more than a few milliseconds between two
// polls of the nodes (a probe, a short mate search, a step of the heuristic choice, a candidate builder):
// true when the loop is to leave at once, with nothing stored and nothing claimed (a stop or a skip
// addresses the thread, its stop level says leave, or it stopped itself). A pause aimed at the thread, and a
// hold of its stop level, are waited out here, so that they take hold inside the loop too. A board without a
// problem or a ply stack never leaves.
bool ShouldLeaveProbe(const TChessboard& board);

// The poll before move `index` of a node's list. While a state other than run addresses the thread:
// a stop leaves with SR_NOMATE; a pause sleeps in 10 ms steps (a stop must land within 100 ms); a skip
// below the skip depth leaves (a White node exactly one ply below it with SR_MATE, so that the Black node
// there counts its reply as done); a skip at or above it is served: with `reorder` and a skip mode not 0 the put-off move
// index-1 changes places with move index (mode 1) or goes to the end (other modes) in the list itself, which
// stays published where it was, and index steps back; then the saved state is put back unless a stop came
// meanwhile (one aimed at another thread is waited out: WaitOutOtherThreadsStop).
// Returns PollGoOn or the result to leave with. After a served skip the poll reads the state again, so that a
// pause the skip saved is waited out at once; with `goOnAfterSkip` (the move-list mate solver) it returns
// PollGoOn as soon as the saved state is back, and that pause takes hold at the thread's next poll.
int PollSolveStateBetweenMovesSlowPath(TChessboard& board, bool whiteNode, bool reorder, TMove* moves, u8 count, int& index,
                                       bool goOnAfterSkip);
inline int PollSolveStateBetweenMoves(TChessboard& board, bool whiteNode, bool reorder, TMove* moves, u8 count, int& index,
                                      bool goOnAfterSkip = false)
{
    // Every node polls before each of its moves and nearly always finds the thread running: two plain loads
    // decide it, as the first round of the full poll would.
    if (!board.PlyStack->SearchState.Data.OwnStop && board.Problem->SolveState.GetState() == SS_RUN) return PollGoOn;
    return PollSolveStateBetweenMovesSlowPath(board, whiteNode, reorder, moves, count, index, goOnAfterSkip);
}

// A served skip whose restore met a stop aimed at another thread: without waiting, the state the skip saved
// (a pause, say) would never come back, and the thread would go on as if it had been lifted. The thread
// tries the restore again, without sleeping, until that stop is lifted (PollGoOn: the saved state is back,
// or a request made after the lift stands), and leaves with SR_NOMATE as soon as a stop addresses it or
// its stop level says leave.
int WaitOutOtherThreadsStop(const TChessboard& board);

// A worker held by its stop level waits in 10 ms steps; SR_NOMATE when it is to leave, else PollGoOn.
int WaitWhileThreadHeldSlowPath(const TChessboard& board);
inline int WaitWhileThreadHeld(const TChessboard& board)
{
    // Every defender node asks on entry and nearly always finds no hold: one load decides it, as the first
    // test of the wait would.
    if (LoadStopLevel(board.PlyStack->SearchState.Data) == 0) return PollGoOn;
    return WaitWhileThreadHeldSlowPath(board);
}

// The node's line is decided: the thread stops itself. The own stop belongs to the thread alone: it is a
// mark in the thread's search state (OwnStop), not a state of the shared TSolveState, so it can never end
// another thread's moves, nor hold back the user's pause or skip. Every poll of this thread leaves while
// it is set; the thread lifts it itself (LiftOwnThreadStop) when the search of the line's first move has
// returned, at the first-move level (the solve driver, or the worker that runs the first move).
// False when the thread is stopped from outside (the node then leaves with no mate), true otherwise.
bool StopOwnThread(TChessboard& board);
// Lifts this thread's own stop (see StopOwnThread); true when one was in force.
bool LiftOwnThreadStop(TChessboard& board);

// Serves a skip request at the level of a move loop, for the search nodes and the solve driver alike:
// with `reorder` and a skip mode not 0, the put-off move (the one before `index`) changes places with the
// move at `index` (mode 1) or goes to the end of the list (other modes), the entries of `parallel` arrays
// moving along with it, and `index` steps back; then the state saved by the request goes back
// (TSolveState::RestoreAfterSkip). True when the list changed.
template <class... TParallel>
bool ServeSkipRequest(TSolveState& state, bool reorder, int& index, int count, TMove* moves, TParallel*... parallel);

// Publishes the node's move list for its ply (progress panel, skip requests). The list lives in the
// publisher's frame: every publisher holds a TPublishedMoveList for the ply, which takes it back.
inline void PublishMoveList(TSearchStateData& s, u16 plies, TMove* moves, u8 count)
{
    s.MoveCount[plies] = count;
    s.MoveList[plies] = moves;
}

// Held by a node for as long as the list it publishes for `ply` lives: on return it puts back what the ply
// held when the guard was made, nothing or the list of a search further out at the same ply, so that no
// reader of the ply stack follows a list into a returned frame. Made before the first publication.
class TPublishedMoveList {
public:
    TPublishedMoveList(TSearchStateData& s, u16 ply) : S(s), Ply(ply), OuterList(s.MoveList[ply]), OuterCount(s.MoveCount[ply]) {}
    void Publish(TMove* moves, int count) { PublishMoveList(S, Ply, moves, (u8)(count > 255 ? 255 : count)); }
    ~TPublishedMoveList()
    {
        S.MoveCount[Ply] = OuterCount;
        S.MoveList[Ply] = OuterList;
    }
    TPublishedMoveList(const TPublishedMoveList&) = delete;
    TPublishedMoveList& operator=(const TPublishedMoveList&) = delete;

private:
    TSearchStateData& S;
    const u16 Ply;
    TMove* const OuterList;
    const u8 OuterCount;
};

template <class T>
void PutOffListEntry(T* list, int count, int index, u8 mode)
{
    if (mode == 1) {
        const T entry = list[index - 1];
        list[index - 1] = list[index];
        list[index] = entry;
        return;
    }
    const T entry = list[index - 1];
    for (int k = index - 1; k + 1 < count; ++k) list[k] = list[k + 1];
    list[count - 1] = entry;
}

template <class... TParallel>
bool ServeSkipRequest(TSolveState& state, bool reorder, int& index, int count, TMove* moves, TParallel*... parallel)
{
    const u8 mode = state.SkipMode.load(std::memory_order_acquire);
    const bool reordered = reorder && mode != 0 && index > 0 && index < count;
    if (reordered) {
        PutOffListEntry(moves, count, index, mode);
        (PutOffListEntry(parallel, count, index, mode), ...);
        --index;
    }
    state.RestoreAfterSkip();
    return reordered;
}

inline bool ShouldLeaveProbe(const TChessboard& board)
{
    // Nearly every call finds the thread running: three plain loads decide it.
    if (!board.PlyStack || !board.Problem) return false;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (LoadStopLevel(s) == 0 && !s.OwnStop && board.Problem->SolveState.GetState() == SS_RUN) return false;
    return ShouldLeaveProbeSlowPath(board);
}
