// Promotion questions of the heuristics, the reply filters and the move preparation: can White
// promote now and safely, can a pawn simply run, how far is White's nearest promotion, is a path
// blocked, can a black pawn promote after checking or never at all. None changes the board.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// White has a queen it promoted (PositionFlags) or a seventh-rank pawn that can promote where no
// black figure takes the new figure (taking a checker on the eighth rank when in check).
bool CanWhitePromoteOrHasMarkedQueen(const TChessboard& board);
// The same, the queen counting when the parent board's last move promoted to it.
bool CanWhitePromoteOrJustPromotedQueen(const TChessboard& board);
// A seventh-rank pawn has a promotion square away from the black king that no other black figure
// attacks (pins and checks not considered).
bool HasSafeWhitePromotionField(const TChessboard& board);
// A seventh-rank pawn has a legal promotion after which the new figure cannot be taken.
bool CanWhitePawnPromoteFromSeventh(const TChessboard& board);
// 1 when the white pawn on `field` may simply run (the black king not close ahead, no black figure
// watching its last two squares), else 0.
int CanWhitePawnRunToPromotion(const TChessboard& board, int field);
bool HasRunningWhitePawnOnSeventhRank(const TChessboard& board);
int CanBlackPawnRunToPromotion(const TChessboard& board, int field);
// The first black pawn on squares 0-15 that may run; 255 none.
u8 FindRunningBlackPawnOnSecondRank(const TChessboard& board);
// Black pawns ahead of the white pawn on (file, rank): on its file, and from two ranks ahead on the
// neighbouring files.
int CountBlackPawnsAheadOfWhitePawn(const TChessboard& board, int file, int rank);
bool IsWhitePawnPathBlockedByBlackPawns(const TChessboard& board, int file, int rank);
// Fewest moves any white pawn needs to promote (two more behind a lone blocker); 65535 no pawn.
int GetMinWhitePawnPromotionDistance(const TChessboard& board);
// White in check: the black pawn on `field` (0-15) promotes on a square the white king cannot stop.
bool IsBlackPromotionUnstoppableAfterCheck(const TChessboard& board, int field);
// A white king, a white pawn or a black pawn stands below (file, rank) within one file.
bool IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(const TChessboard& board, int file, int rank);
// Listed squares below 17 whose square one rank lower is within two king steps of the black king.
int CountPromotionFieldsNearBlackKing(const TChessboard& board, const TFieldList<23>& list);
// No path of the black pawn on `field` down the board (straight, or by taking white figures) promotes.
bool CanBlackPawnNeverPromote(const TChessboard& board, int field, bool requirePawn);
// White pawns on b6-h8 (a6 not counted).
u8 CountAdvancedWhitePawns(const TChessboard& board);
// White pawns without a pawn in front, or with a black figure to take diagonally in front.
u8 CountMobileWhitePawns(const TChessboard& board);
