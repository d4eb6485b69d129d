// White figures dominated by black pawns: every square a figure could go to is lost for it, because
// a free black pawn takes it there or its own blocked pawn stands there. The move preparation and
// the quicker-mate analysis use these to tell which white figures can still take part.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The square is lost for a white figure (see the rules in the source).
bool IsFieldDeadForWhiteFigure(const TChessboard& board, int file, int rank);
bool IsWhiteKnightDominatedByBlackPawns(const TChessboard& board, int square);
bool IsWhiteBishopDominatedByBlackPawns(const TChessboard& board, int square);
bool IsWhiteRookDominatedByBlackPawns(const TChessboard& board, int square);
bool IsWhiteQueenDominatedByBlackPawns(const TChessboard& board, int square);
// No white king, pawn or dominated figure in the band of files file-1..file+1 below the square
// (figures that cannot reach the file below the square are ignored).
bool AreOtherWhiteFiguresFree(const TChessboard& board, int file, int rank);
// The same, and no black figure pinned to its king along a rank or diagonal on the file below (also known
// as IsBlackPawnRunUnopposed: for a black pawn on the square, nothing of White's opposes its run).
bool AreOtherWhiteFiguresFreeNoPinnedBlocker(const TChessboard& board, int file, int rank);
// The undominated white figures of the most valuable kind: queens, else rooks, else bishops and
// knights together. The list is emptied first.
void CollectUndominatedWhiteFigures(const TChessboard& board, TFieldList<64>& list);

// The black pawn is defended by a pawn or bishop and no white pawn, bishop or free knight attacks it.
bool IsBlackPawnFirm(const TChessboard& board, int file, int rank);
// The white unit can still be used: the king has a flight, another unit a safe move
// (HasWhiteUnitSafeMove); not a unit under SH_DONTLETFIGUREUNBLOCK whose blocked black pawn a listed
// figure can reach, nor one whose blocked black pawn a trapped black figure guards.
bool IsWhiteUnitOnFieldMobile(const TChessboard& board, int file, int rank);
// A figure of the SH_DONTLETFIGUREUNBLOCK list (other than one on the field itself) can go to the
// field without breaking a pin to its king.
bool CanUnblockListFigureReachField(const TChessboard& board, int field);
// The other way round: the figure on `field` reaches a field of the SH_DONTLETFIGUREUNBLOCK list (the board's
// part) whose figure is not pinned to its own king, so that moving away it stops guarding a free listed figure.
bool CanFigureReachUnpinnedUnblockField(const TChessboard& board, int field);
