// Quick board questions of the white move-list preparation and the position solver: mobility counts
// of a bishop or rook placed on a square, pawns that block or run, white figures dominated by black
// pawns, figure locators, the black king's inner and central flights, the white king's approach
// distance, and small line and area tests. The unblock-list edits keep its rows in step.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/shortsearches/BlackMobility.h"

// Squares a bishop (rook) of the given colour on `field` would reach: empty squares, plus the first
// occupied square of each line when it holds a man of the other colour. The square's own content is
// not looked at.
u8 CountBishopMovesFromFieldForWhite(const TChessboard& board, int field);
u8 CountBishopMovesFromFieldForBlack(const TChessboard& board, int field);
u8 CountRookMovesFromFieldForBlack(const TChessboard& board, int field);

// Keeps only the unblock-list entries whose current square (the board's DontLetFigureUnblock) is
// `field`; the three rows move down together and the slots left over become 255.
void RestrictUnblockListToField(TChessboard& board, int field);
// SH_DONTLETFIGUREUNBLOCK is on and one of the listed figures (the ply stack's UnblockCount entries of
// the board's DontLetFigureUnblock) stands within one king step of `field`.
bool IsUnblockListFigureNextToField(const TChessboard& board, int field);

// Black pawns straight in front of a white pawn (one square, or two with the square between empty)
// that Black does not guard and whose removal would leave the white pawn passed.
void CollectBlackPawnsBlockingPassedWhitePawns(const TChessboard& board, TFieldList<23>& list);
// Over White's pawns that can step onto the last rank: 0 when a promotion square is attacked by no
// black figure other than the king, else the last lone black guard that is itself loose (not covered
// by Black, not an unprotected neighbour of the black king), 255 when none.
u8 FindSoleDefenderOfWhitePromotionField(const TChessboard& board);
// White bishops, rooks, queens and knights dominated by black pawns; their squares go to `fields`
// when it is given (room for 16).
u8 CountWhiteFiguresDominatedByBlackPawns(const TChessboard& board, u8* fields);

// `field` lies beyond the move's target on an open line that ends in a black slider aimed along it.
bool IsFieldBetweenMoveTargetAndBlackSlider(const TChessboard& board, const TMove& move, int field);
u8 GetWhiteBishopField(const TChessboard& board);
// A square c on the rank (or file) of a that is on a diagonal of the black king and of b, with the
// lines a-c and c-b open; a must share the black king's rank or file.
bool HasDiagonalForkFieldOnKingLine(const TChessboard& board, int a, int b);
// The first black bishop, else knight, else rook, else queen (from a1); 255 when none.
u8 GetFirstBlackFigureField(const TChessboard& board);
// A neighbour of the black king White does not attack that lies off the edge (inner) or in the centre.
bool HasBlackKingInnerFlightField(const TChessboard& board);
bool HasBlackKingCentralFlightField(const TChessboard& board);
// An edge square that Black covers only by knights (and maybe the king), and that the black king
// cannot take: it stands farther off, or White guards the square.
bool IsEdgeFieldTakenOnlyByBlackKnight(const TChessboard& board, int field);
// A black pawn in White's half that White can no longer stop; 255 when none (or when a pawn is
// stopped by a queen in front of it or a white pawn that can take it).
u8 FindUnstoppableBlackPawn(const TChessboard& board);
// The squares below `field` on its file down to rank 1 are empty and not attacked by White.
bool IsPathBelowFieldFreeOfWhite(const TChessboard& board, int field);
// Steps the white king needs to stand two squares from the black king over squares without white
// figures and not attacked by Black's figures (the king not counted); 255 when it cannot get there.
u8 GetWhiteKingApproachDistance(TChessboard& board);
// Breadth-first spread of king steps from the frontier over squares without a white figure; squares
// Black's figures attack get a distance but spread no further. `frontier` holds 64 squares and a count.
void FillWhiteKingDistanceMap(const TChessboard& board, u8 distances[64], TFieldList<64>& frontier);
// A white pawn on the square below (file, rank) with no white figure beside it, and no black
// figure beside (file, rank).
bool IsLoneWhitePawnBelowField(const TChessboard& board, int file, int rank);
