// Whether a white rook or queen can take control of a file or rank next to the black king.
#pragma once
#include "core/Chessboard.h"

bool CanWhiteMajorControlFileNearBlackKing(const TChessboard& board, int file, int rank, int major);
bool CanWhiteMajorControlRankNearBlackKing(const TChessboard& board, int file, int rank, int major);
