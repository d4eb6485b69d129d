// Whether a black knight is boxed in: every square it could jump to is closed to it.
#pragma once
#include "core/Chessboard.h"

bool IsBlackKnightBoxedIn(const TChessboard& board, int file, int rank);
