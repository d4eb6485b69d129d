// Bounded mate probes for a position with White to move: the core search at 1, 3, 5 ... plies,
// stopping at the first depth that mates. They count no nodes (the problem's node counter is put
// back on exit) and leave the board as they found it.
#pragma once
#include "core/Chessboard.h"

// True when an iteration of at most MaxPlies plies (and at most the board's plies) proved a mate, or
// the blocked-pawns re-search did. With the additional-moves allowance of the outermost probe, a mate
// found may be longer than the iteration, though never longer than the board's plies allow.
template <int MaxPlies>
bool DeepeningSearch(TChessboard& board);

// DeepeningSearch of the largest odd bound not above the plies; false without a search for plies
// outside 1-18.
bool DispatchSearchVariant(TChessboard& board, i16 plies);
