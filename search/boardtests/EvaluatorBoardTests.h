// Small board queries of the move evaluators, without look-ahead (but for one pass in
// CountMobileWhiteFigures).
#pragma once
#include "core/Chessboard.h"

// The first square diagonally from (file, rank) in the named direction and the n - 1 beyond it are
// all on the board and empty ("up" towards rank 8, "right" towards the h-file).
bool AreDiagonalSquaresEmptyUpRight(const TChessboard& board, i8 file, i8 rank, i8 n);
bool AreDiagonalSquaresEmptyDownRight(const TChessboard& board, i8 file, i8 rank, i8 n);
bool AreDiagonalSquaresEmptyUpLeft(const TChessboard& board, i8 file, i8 rank, i8 n);
bool AreDiagonalSquaresEmptyDownLeft(const TChessboard& board, i8 file, i8 rank, i8 n);
// After a White move: the moved figure attacks a black queen from the field it moved to, or the move's
// leaving its from field uncovers a white slider's line onto a black queen.
bool IsBlackQueenAttackedAfterLastMove(const TChessboard& board);
// Legal moves of White's queens and rooks to files strictly between `file` and the black king's file
// where Black cannot take them; `out` needs room for MaxMovesPerPosition moves. 0 when the black
// king stands less than two files from `file`.
u8 ListSafeWhiteHeavyMovesBetweenFiles(const TChessboard& board, u8 file, TMove* out);
// The white slider on `square` pins a black figure (not a pawn, not one moving along that line
// itself) to the black king.
bool IsBlackFigurePinnedByWhiteFigure(const TChessboard& board, i8 square);
// White figures with a legal move (with Black to move after a black pass; 0 when Black is in check).
u32 CountMobileWhiteFigures(TChessboard& board, u8 unused = 0);
// A black pawn from `pawnSquare` can reach (file, rank) or come to attack it, stepping down its file
// (through black pawns too) or taking white figures; its own square does not count.
bool CanBlackPawnReachOrAttackField(const TChessboard& board, i8 file, i8 rank, i8 pawnSquare);
// The same, the pawn's own square counting.
bool CanBlackPawnReachOrAttackFieldStep(const TChessboard& board, i8 file, i8 rank, i8 pawnSquare);
