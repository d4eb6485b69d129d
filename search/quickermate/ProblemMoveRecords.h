// Move collections of the problem used by the search nodes and the solve drivers: the first-move records,
// and the single-queen-mate level search of the root, which proves first moves under SH_SINGLEQUEENMATE alone.
#pragma once
#include "core/Chessboard.h"

struct TKeyMoveList;

// The board's last move starts from a square listed for White's previous move in the problem's first-move
// records (the board has a parent).
bool IsMoveListedForPreviousMove(const TChessboard& board);
// With 14 plies or more: the White moves that the first-move records suggest, in their order (from, to,
// promotion); returns their number.
u8 EvaluateProblemMoveRecords(TChessboard& board, TMove* out);

// Under SH_SINGLEQUEENMATE (and without global-register coverage) runs the level search target by target.
// On success Heur is SH_SINGLEQUEENMATE alone and every proved first move is added to `found` (no move
// twice); true. Otherwise Heur loses the bit, HeurParams is recomputed, and the answer is false.
bool RunSingleQueenMateLevelSearch(TChessboard& board, TKeyMoveList& found);
