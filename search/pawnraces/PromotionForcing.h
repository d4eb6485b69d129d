// Whether White's promotion can still be stopped: the tests the white move preparation asks while it
// rates a candidate move, and that the edge-holding checks use.
#pragma once
#include "core/Chessboard.h"

// White to move: a white pawn on the 7th rank promotes now without losing the new figure (in check
// only by taking the checker on the last rank; a capture Black guards once is allowed when a second
// white pawn supports it).
bool CanWhitePawnPromoteAtOnce(const TChessboard& board);
// White to move and not in check: a white pawn on the 6th rank steps to the 7th so that promotion
// follows (Black cannot guard the square, move anything else, or give check).
bool CanWhitePawnAdvanceToPromotion(TChessboard& board);
// Either side to move: White promotes by force within its next move (Black to move: after every
// legal reply; false when Black has none).
bool CanWhiteForcePromotion(TChessboard& board);
// CanWhiteForcePromotion with the figure on `field` taken off; false when the position without it
// is not legal (White to move with the black king attacked). The board is left unchanged.
bool CanWhiteForcePromotionWithoutFigure(const TChessboard& board, int field);
// Black to move: after every legal reply a white pawn promotes at once; mated: true; stalemate or a
// reply that ends White's chances: false.
bool DoAllBlackRepliesAllowWhitePromotion(TChessboard& board);
