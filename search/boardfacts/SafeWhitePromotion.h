// Can a white seventh-rank pawn promote where Black cannot take the new figure? The reply filter asks
// it of its node and of the boards after Black's replies.
#pragma once
#include "core/Chessboard.h"

// A white pawn on the seventh rank has a promotion square that Black neither guards nor can take
// back on, the move allowed by pins, or a capture that Black could take back but a second free white pawn
// backs (with at most one black figure bearing on the square). In check only the capture of an
// eighth-rank checker counts, and no second pawn backs it. withCheck: the new figure must also see the
// black king along an open line, and no second pawn backs a guarded capture.
// onlyPawn: test that pawn alone (NoSquare: every pawn, a7 to h7).
bool HasSafeWhitePromotion(TChessboard& board, bool withCheck = false, u8 onlyPawn = NoSquare);

// The same test under the names the reply loop's rules use: one pawn on the seventh rank, and the
// scan over all of them (a7 to h7).
bool IsWhitePawnPromotionSecure(TChessboard& board, int pawnField);
bool HasSecureWhitePawnPromotion(TChessboard& board);
// The checking form: the promotion square also sees the black king along an open line.
bool HasSecureCheckingWhitePawnPromotion(TChessboard& board);

// The squares share a rank, file or diagonal (a != b) and every square strictly between them is empty;
// neighbours always.
bool IsLineToFieldOpen(const TChessboard& board, int a, int b);
