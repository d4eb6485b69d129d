// Pawn tests of White's move preparation: promotion chances of White's pawns, Black's pawn moves,
// unprotected pawns of both sides with their distances to the kings, and the black pawns an exchange
// test classes as lost. A test that lifts a figure puts it back before it returns.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// A white seventh-rank pawn on the black king's file or a file next to it has an empty square ahead.
bool HasWhitePawnReadyToPromoteNearBlackKing(const TChessboard& board);
// Black has a pawn push (pins respected) onto a square White does not attack or Black defends, or a
// pawn capture of a white figure. Double steps and en passant are not considered.
bool HasBlackPawnSafeMoveOrCapture(const TChessboard& board);
// Of the white pawns on the highest occupied rank, the one with the least obstructed way ahead (ties:
// the higher square); 255 when White has no pawn.
u8 FindAdvanceableWhitePawnOnRank(const TChessboard& board);
// The black pawns the exchange test classes as lost go to `lost`, those it only flags to `flagged`.
void ListBlackPawnsByExchangeTest(const TChessboard& board, TFieldList<23>& lost, void* unused, TFieldList<23>& flagged);
// HasWhitePawnInReachOfPromotion with the figure on `field` taken off for the test.
bool HasPawnInReachOfPromotionWithoutFigure(TChessboard& board, u8 field);
// A white seventh-rank pawn promotes without the black king taking the new figure.
bool HasSafePromotionOfSeventhRankPawn(const TChessboard& board);
// Black pawns that no free black pawn and not the black king protect, into `out`; returns the smallest
// packed distance of one to the white king (127 none) and writes that pawn's packed distance to the
// black king to `blackKingDistance` when given.
u8 ListUnprotectedBlackPawns(const TChessboard& board, TFieldList<64>& out, u8* blackKingDistance);
// White pawns that no free white pawn protects, into `out`; returns the largest packed distance of one
// to the white king, 255 when none.
u8 ListWhitePawnsWithoutPawnSupport(const TChessboard& board, TFieldList<64>& out);
// With Black down to king and pawns and White to at most one officer (a single officer lifted first):
// 255 when the white king's walks to the listed black pawns are too long, 0 when not, 1 when no listed
// pawn or no walk; 0 whenever the material does not fit.
u8 AreBlackPawnsOutOfWhiteKingReach(const TChessboard& board, const TFieldList<23>& fields, void* unused);
// Some white pawn is unstoppable. The test plays on the ply-stack snapshot that may hold the caller's
// child, so `child` is written back as it was before the call returns.
bool HasUnstoppableWhitePawnKeepingChild(const TChessboard& board, TChessboard& child, void* unused);
// Black pawns in the 5 x 5 square around the field (cut by the board's edges).
u8 CountBlackPawnsAroundField(const TChessboard& board, i8 field);
