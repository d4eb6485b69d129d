// The position test of the special heuristics: may the search go on with a position reached in it under
// the heuristics active in the position's Heur, and does White's material still allow mate in time?
#pragma once
#include "core/Chessboard.h"

// The verdict of the test, one byte read two ways: callers that read it signed prune on a value above 0
// (1 and 2 prune; 255, read as -1, keeps), the others reject on any non-zero value.
using TSpecialHeuristicsVerdict = i8;
enum : i8 {
    SHV_KEEP = 0,               // no active heuristic and no material test forbids the position
    SHV_PRUNE = 1,              // an active heuristic is broken, or a built-in test shows White cannot mate in time
    SHV_PRUNE_MATERIAL = 2,     // White's material cannot force mate in time
    SHV_KEEP_UNDECIDED = -1,    // 255: kept, but a short search of the SH_DONTLETFIGUREUNBLOCK test could not tell
};

// Tests the board (a child made on the ply stack). `move`, when given, is the caller's record of the move
// that produced the board: some tests mark it in its promotion byte (0x20, 0x80). The logging instance also
// leaves the reason of a prune in the ply stack's LastPruneReason.
template <bool LogMoves>
TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& board, TMove* move);
