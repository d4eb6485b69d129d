// Mate in one or a forcing check: White has a check that mates at once or, with at least two plies
// left, after which the checking figure cannot be taken and every Black reply allows a mate in one.
// The candidates are those of the mate in one, in its order and under its pre-test (the evasions when
// White is in check; otherwise each white figure's direct checks, then its discovered checks, square by
// square), each made in full; quiet moves are never candidates. Trial boards are built in the ply
// stack's slots of the board's ply and below.
#pragma once
#include "core/Chessboard.h"

bool HasWhiteMateInOneWithMakeMove(TChessboard& board);
// The same with White's castling left out: for a board whose castling rights cannot be trusted (a
// colour-swapped copy reads them from the line's unmirrored boards).
bool HasWhiteMateInOneWithMakeMoveWithoutCastling(TChessboard& board);
// The same; on true the successful check goes to the ply stack's MateInOneMove (from, to,
// promotion; castling as the king's move). On false MateInOneMove keeps its earlier value.
bool FindWhiteMateInOneVariant(TChessboard& board);
// Black, to move, has a legal reply and every legal reply allows a mate in one; with no legal reply,
// true when Black is mated. A reply after which White can no longer mate counts as a defence.
bool DoAllBlackMovesAllowMateInOne(TChessboard& board);
// One given White move mates at once or, with at least two plies left, is a check whose checker
// cannot be covered and after which every Black reply allows a mate in one.
bool TestWhiteCheckingMoveWithPromotion(TChessboard& board, int from, int to, u8 promotionType);
// The pre-test of the forcing checks: with thin White material (no queen, at most one rook, bishop or
// knight, no pawn on the seventh rank), the tracked fields valid and the black king off the edge, enough
// uncovered squares around the black king rule every check out (0), or all but discovered ones (1);
// 2: try them all.
int PreTestWhiteChecksByFreeFields(TChessboard& board);
