// Pawn candidates of the forced-mate passes: queen promotions of white pawns on the 7th rank, and moves
// of 6th-rank pawns that bring a pawn safely to the 7th rank. Both append after the list's first `count`
// moves, skip moves already listed and return the new count.
#pragma once
#include "core/Chessboard.h"

u8 AppendWhiteSeventhRankPawnCandidates(TChessboard& board, u8 count, TMove* list);
u8 AppendWhiteSixthRankPawnCandidates(TChessboard& board, u8 count, TMove* list);
