// Move collections of the problem used by the solve drivers: the single-queen-mate level search of the
// root, which proves first moves under SH_SINGLEQUEENMATE alone.
#pragma once
#include "core/Chessboard.h"

struct TKeyMoveList;

// Under SH_SINGLEQUEENMATE (and without global-register coverage) runs the level search target by target.
// On success Heur is SH_SINGLEQUEENMATE alone and every proved first move is added to `found` (no move
// twice); true. Otherwise Heur loses the bit, HeurParams is recomputed, and the answer is false.
bool RunSingleQueenMateLevelSearch(TChessboard& board, TKeyMoveList& found);
