// How much the black figures that White attacked before a reply are still worth taking after it.
#pragma once
#include "core/Chessboard.h"

// (board after Black's reply, count, black figures White attacked before the reply with their gain flags,
// running-pawn flag): the best rank (pawn 1, bishop and knight 2, or 3 when no rook or queen is left, rook 3,
// queen 4, king 5) among the listed figures the reply left standing that White still wins: undefended ones,
// ones next to the white king when it is in check, a queen that a cheaper figure takes (gain flag 1). When
// none is won but some are still attacked, the best of those ranks negated; 0 when nothing is attacked.
int RateWhiteFiguresOnFieldList(TChessboard& board, u8 count, const u8* fields, const u8* flags, bool runningPawn);
