// Pawn races and promotions of the position test.
#pragma once
#include "core/Chessboard.h"

// White, against a lone black king, gets a pawn through to promotion before the black king can stop it
// (the kings-near rule then lets the kings stand apart).
bool CanWhiteReachPromotionAgainstBareKing(TChessboard& board);
