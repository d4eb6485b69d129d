// The black officers that cannot move or are held, for the blocked-figure heuristic.
#pragma once
#include "core/Chessboard.h"

// Up to eight squares of blocked black queens, rooks, bishops and knights written to `fields`; returns the
// number found.
u8 FindBlockedBlackFigures(TChessboard& board, u8* fields, u8 mode);
