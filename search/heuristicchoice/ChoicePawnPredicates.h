// Pawn measures that the choice of the special heuristics takes of the position.
#pragma once
#include "core/Chessboard.h"

// White pawns on the 7th rank.
u8 CountWhitePawnsOnSeventhRank(const TChessboard& board);
