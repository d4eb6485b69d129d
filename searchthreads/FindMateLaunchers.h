// The launchers that deal one search node's moves to worker threads.
#pragma once
#include "core/Chessboard.h"
#include "search/searchstate/SearchResult.h"

// (board, move count, moves, flag not used by the launcher): 1 when a worker found a mate, else the
// smallest worker result (0, -1, or -3 with the repetition bound left at the calling ply minus 1);
// 0 at once for no moves or a stop addressing the thread; SR_THREADSNOTRUN when no thread started,
// the caller then searching the moves itself.
template <int Mode, bool LogMoves>
TSearchResult FindMateMultithreadingLevel(TChessboard& board, u8 count, TMove* moves, bool flag);
