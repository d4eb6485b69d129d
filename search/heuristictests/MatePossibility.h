// Black's replies and White's promotion race against a bare king.
#pragma once
#include "core/Chessboard.h"

// Black to move: no legal reply leaves a position in which White can no longer mate (true also when
// Black has no reply and is in check).
bool HasBlackReplyKeepingMatePossible(TChessboard& board);
// White has a pawn and at least two officers, Black only the king, and a white pawn can reach the eighth
// rank within White's moves left ((plies left + 1) / 2).
bool IsPromotionInTimeAgainstBareKing(const TChessboard& board);
