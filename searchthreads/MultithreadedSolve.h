// The multithreaded solve driver: one direct-mate problem solved on several worker threads.
//
// The root is prepared as the single-threaded driver prepares it (special heuristics, keys proved at once,
// re-searches); then every open White first move becomes a job, one worker thread per configured thread
// (the problem's Threads, at most 64) takes jobs until none is left, and the keys the workers found are
// gathered into keyMoves.
#pragma once
#include "core/Chessboard.h"
#include "search/searchstate/FoundKeyMoves.h"

// Results: 1 a key was found (the keys are in keyMoves), 0 none (also after a stop), 127 the chosen
// heuristics lack a required one, -k a proposal to solve with k threads instead (only with
// bAllowThreadSuggestion). An exception of a worker that left a job unsearched is thrown again here.
// The plain members wait in one-second slices and write a progress line to the standard error stream
// on each; the Alt members (for callers with a window) wait without a line.
template <bool LogMoves>
i8 SolveMultithreaded(TChessboard* root, u16 plies, TKeyMoveList* keyMoves, bool bAllowThreadSuggestion);
template <bool LogMoves>
i8 SolveMultithreadedAlt(TChessboard* root, u16 plies, TKeyMoveList* keyMoves, bool bAllowThreadSuggestion);

// A run of a problem begins: its progress line counts the seconds from 0 again and shows "(m)" while the
// problem runs a second time on the mirrored board.
void BeginMultithreadedProgress(bool mirrored);
