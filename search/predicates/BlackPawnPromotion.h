// What a black pawn's step onto White's first rank would bring Black.
#pragma once
#include "core/Chessboard.h"

struct TPromotionGain {
    u8 Possible;
    u8 Gain;
};

// The pawn on (fromFile, fromRank) steps to (toFile, toRank) on rank 1 and becomes a queen: {1, 8}
// when the step is legal as far as checks and pins go and White cannot take the new queen there;
// {0, 0} otherwise.
TPromotionGain EvaluateBlackPawnPromotion(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
