// Material queries of the move preparation: which white figure Black can win, which black figures
// White attacks, and whether White can win a black figure or take one with a threat. They read the
// board only (the capture probe plays on the board's child slot).
#pragma once
#include "core/Chessboard.h"

// The first white queen, then rook, then bishop, then knight (fields ascending within each kind) that
// Black can win: taken by a cheaper figure, by one of no lower rank when White does not defend it (or
// only the white king does against two attackers), or by the black king when White does not defend
// it. 255 when none.
u8 FindHangingWhiteFigure(const TChessboard& board);
// The same, except that with Black to move and a single black queen facing White's last move a
// bishop or knight is reported only when the black queen is the attacker that wins it.
u8 FindHangingWhiteFigureWithQueenTest(const TChessboard& board);
// The black bishops, rooks, queens and knights that White attacks with gain in view: defended ones
// only when a free white pawn attacks them (or, for the queen, a white figure worth less than 6),
// undefended ones whenever White can legally take them. Flag 1 when White wins material by the
// capture (a cheaper taker or a pawn), else 0. Returns the number listed.
u32 ListBlackFiguresUnderWhiteAttack(const TChessboard& board, u8* fields, u8* flags);
// White can take a black bishop, rook, queen or knight without losing material at once (with the
// white king in check: the king's capture of a neighbour, or the capture of the checking figure).
bool CanWhiteWinBlackFigureSafely(const TChessboard& board);
// White (to move) can take a black bishop, rook, queen or knight safely with check or with a threat
// of mate in one. Plays on the board's child slot.
bool HasSafeWhiteCaptureWithThreat(TChessboard& board);
// Some white figure other than the one on `excluded` attacks the field (two attackers always count).
bool IsFieldAttackedByOtherWhiteFigure(const TChessboard& board, i8 field, u8 excluded);
