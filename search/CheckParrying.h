// Parrying a check on the white king.
#pragma once
#include "core/Chessboard.h"

// White (in check) has a legal answer to the check.
bool CanWhiteParryBlackCheck(const TChessboard& board);
