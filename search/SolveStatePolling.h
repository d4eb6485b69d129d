// How a search thread answers the solve state: the polls between moves, the hold of a worker by its
// stop level, and the stop a node puts on its own thread.
//
// A state addresses the thread when its target is all threads or the thread's context number. The
// state is read without the spin byte; only the transitions (put-back of a skip, own stop) take it.
#pragma once
#include "core/PlyStack.h"
#include "search/SearchResult.h"

// Answer of the polls when the node goes on with its loop.
constexpr int PollGoOn = 100;

inline u8 LoadStopLevel(const TSearchStateData& s) { return __atomic_load_n(&s.StopLevel, __ATOMIC_ACQUIRE); }
inline u8 LoadCancelCount(const TSearchStateData& s) { return __atomic_load_n(&s.CancelCount, __ATOMIC_ACQUIRE); }
inline u16 ContextNumberOf(const TSearchStateData& s) { return (u16)s.ContextNumber; }

// A skip or a stop addresses the thread, or its stop level says leave: the node leaves without
// storing anything.
bool IsThreadCalledBack(const TChessboard& board);
// A stop addresses the thread or its stop level says leave.
bool IsThreadStopped(const TChessboard& board);

// The poll before move `index` of a node's list. While a state other than run addresses the thread:
// a stop leaves with SR_NOMATE; a pause sleeps 100 ms; a skip below the skip depth leaves (a White
// node exactly one ply below it with SR_MATE, so that the Black node there counts its reply as
// done); a skip at or above it is served: with `reorder` and a skip mode not 0 the put-off move
// index-1 changes places with move index (mode 1) or goes to the end (other modes), index steps back
// and the list is published again; then the saved state is put back unless a stop came meanwhile.
// Returns PollGoOn or the result to leave with.
int PollSolveStateBetweenMoves(TChessboard& board, bool whiteNode, bool reorder, TMove* moves, u8 count, int& index);

// A worker held by its stop level waits in 10 ms steps; SR_NOMATE when it is to leave, else PollGoOn.
int WaitWhileThreadHeld(const TChessboard& board);

// The node's line is decided: stop the own thread. False when the thread is stopped from outside
// meanwhile (the node then leaves with no mate); true once the own stop is in force.
bool StopOwnThread(TChessboard& board);

// Publishes the node's move list for its ply (progress panel, skip requests).
inline void PublishMoveList(TSearchStateData& s, u16 plies, TMove* moves, u8 count)
{
    s.MoveCount[plies] = count;
    s.MoveList[plies] = moves;
}
