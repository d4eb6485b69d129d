// The position test of the special heuristics: may the search go on with a position reached in it under
// the heuristics active in the position's Heur, and does White's material still allow mate in time?
#pragma once
#include "core/Chessboard.h"
#include "search/searchstate/SpecialHeuristicsVerdict.h"


// Tests the board (a child made on the ply stack). `move`, when given, is the caller's record of the move
// that produced the board: some tests mark it in its promotion byte (0x20, 0x80). The logging instance also
// leaves the reason of a prune in the ply stack's LastPruneReason and in its DoubtfulReason, which the
// moves log prints behind a doubtful node result.
template <bool LogMoves>
TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& board, TMove* move);
