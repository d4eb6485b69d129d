// Move ordering and the black node of the short queen-against-rook searches, and the test of Black's
// replies to the white move the defender search noted.
#pragma once
#include "core/Chessboard.h"

// Keys of White's moves: 127 refused, 128 mate, 192 safe capture of a black rook, 224 double check
// or a safe queen check; the list is then ordered by the key read as a signed byte (mates first,
// refused moves last). Returns the number of legal moves.
u8 KeyWhiteMovesByMateCheckAndRookCapture(TChessboard& board, TMove* list, u8 count);
// Black to move: every legal reply lets White's queen win within depth - 1 (mated: true; stalemate
// or a reply that ends White's chances: false).
bool DoAllBlackRepliesLoseWithinDepth(TChessboard& board, u16 depth);
// After the noted white move: every black move allows a quick mate or loses the lone rook, and no
// pawn lands on the noted square.
bool DoAllRepliesToTargetMoveAllowShortMate(TChessboard& board);
// Stable order by the key byte read as a signed number.
void SortMovesByOrderingKey(TMove* list, u8 count);
