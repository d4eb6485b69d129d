// Whether White keeps a promotion resource against each black reply, asked on the position after a White
// move (Black to move). Black's replies are tried in the ply stack's slots; the board is not changed.
#pragma once
#include "core/Chessboard.h"

// Every black reply takes no white officer and is answered: White wins the moved figure by exchange,
// keeps a pawn in reach of promotion, or (White having just taken a black pawn) a rook or queen move
// between the pawn's file and the black king makes a white pawn a free runner. True with Black mated,
// false with Black stalemated.
bool AreBlackRepliesAnsweredByPawnPlay(TChessboard& board);
// After a White pawn move to `field`: every black move onto that field (taking the pawn) is answered by a
// promotion of another white pawn (a safe push or capture from the seventh rank, a sixth-rank pawn that
// gets through, a running pawn) or by a pawn in reach of promotion.
bool IsPawnCaptureAnsweredByPromotion(TChessboard& board, i8 field);
