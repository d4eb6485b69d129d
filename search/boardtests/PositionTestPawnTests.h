// Pawn tests of the position test: can a black pawn never run through to the first rank, does a black
// move give up the last guard of a white pawn's promotion field, and can White, against a bare king,
// promote a pawn in the moves left.
//
// Other names of these routines (a caller that knows one by its other name calls the routine listed here):
//   routine                        other name                          where
//   IsBlackPawnStopped             IsBlackPawnPathBlockedFrom          here
//   CanWhitePawnPromoteInTime      IsPromotionInTimeAgainstBareKing    here
//   EvaluateBlackPawnMoveGain      EvaluateBlackPromotionGain          search/boardtests/PawnFieldQueries.h
#pragma once
#include "core/Chessboard.h"
#include "search/boardtests/PawnFieldQueries.h"

// The black pawn on (file, rank) can never reach the first rank: going down its file it meets a black
// figure (not the king) or the white king before the first rank, and every white figure (not the king) it
// could take on the way leaves it stopped from there too. False on the first rank.
bool IsBlackPawnStopped(const TChessboard& board, int file, int rank);
// The black move gives up the last guard of the field in front of the white pawn on `whitePawn` (7th rank):
// the moving figure bears on that field now, no other black figure (nor the king on a field White does
// not attack) does, and after the move the figure's line to the field is gone.
bool DoesBlackMoveAbandonPromotionGuard(const TChessboard& board, const TMove& move, int whitePawn);
// White has a pawn and two or more officers against the bare black king, and a pawn is no more moves
// from the eighth rank than White has moves left (blocked pawns and the double step not considered).
bool CanWhitePawnPromoteInTime(const TChessboard& board);
