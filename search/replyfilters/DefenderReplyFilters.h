// The defender reply filters: they remove and reorder Black's replies under the special heuristics.
#pragma once
#include "core/Chessboard.h"

// (board with Black to move, number of generated replies, reply list): reorders and shortens the list
// in place and returns the number of replies to search, or a negative verdict: -1 doubtful, -2 no
// mate, -3 or below position repetition (the repetition bound of the ply raised). The reduced filter
// (Mode 2 without the heuristics test) ends only with -3 (repetition) or, on a FindForcedMate board
// of the partially verified group, -1 (the black king left its enclosure).
template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderReplies(TChessboard& board, u8 count, TMove* replies);
