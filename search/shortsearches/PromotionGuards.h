// Whether a black figure can still stop a white pawn on its last ranks, and where the black king
// stands relative to the edge: helpers that re-score White's moves in pawn endings and king hunts.
#pragma once
#include "core/Chessboard.h"

// The black figure on `field` can take a white pawn on the 7th rank now (pins respected; the king
// only an unprotected pawn). False for a black pawn.
bool CanBlackFigureTakeWhitePawnOnSeventh(const TChessboard& board, int field);
// The black figure on `field` attacks by its kind the promotion square of a white pawn on the 7th rank,
// the pawn's own square counted empty (its push leaves it) and a pin to the black king respected; a figure
// that stands on the promotion square holds it too. False for a black pawn.
bool CanBlackFigureGuardPromotionField(const TChessboard& board, int field);
// The black figure on `field` can go to guard the empty promotion square of a white pawn on the 7th
// rank that no other black figure guards yet and that the black king does not hold by itself.
bool CanBlackFigureGuardWhitePromotionField(const TChessboard& board, int field);
// The black king against the edge (the edge ring, or with edge distance 1 the ring inside it): 255 in
// a corner of that ring or deeper inside, 1 on its a-side file, 3 on its h-side file, 0 on its
// bottom rank, 2 elsewhere.
u8 ClassifyBlackKingEdgePosition(const TChessboard& board);
// The black bishop on `field` stops the white pawn on (pawnFile, pawnRank).
bool CanBlackBishopCatchWhitePawn(const TChessboard& board, int field, int pawnFile, int pawnRank);
