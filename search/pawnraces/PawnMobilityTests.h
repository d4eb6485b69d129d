// Small tests about pawns for the move preparation: which black pawn can still advance, whether a
// black pawn is blocked, which pawn stands below a square, whether blocking a black pawn leaves Black
// without moves, whether White has a spare pawn move, which undefended black pawns have a free way to
// the first rank, and whether a column of black pawns has an officer beside it.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The first black pawn on rank index 1 to 3 (field order) that is not pinned and can advance, by a
// push that leaves White's figures free or by taking an unguarded white pawn; 255 none (a pawn above
// rank 3 met first ends the search).
u8 FindAdvanceableBlackPawn(const TChessboard& board);
// A black pawn on the file stands right above an occupied square without a white figure beside that
// square to take.
bool IsBlackPawnBlockedOnFile(const TChessboard& board, i8 file);
// The rank of the first pawn of either colour below (file, rank) on the file, 0 none; any other figure
// passed on the way sets *figureMet to 1.
u8 FindPawnBelowOnFile(const TChessboard& board, i8 file, i8 rank, u8* figureMet);
// Black has no officer, the black pawn on (file, rank) is blocked by a figure from one of the listed
// squares (each tried in turn), every other black pawn is stuck, and no such block leaves the black
// king a flight square.
bool IsBlackImmobileAfterPawnBlock(const TChessboard& board, i8 file, i8 rank, const u8* fields, u8 count);
bool IsBlackImmobileAfterPawnBlockFromField(const TChessboard& board, i8 file, i8 rank, u8 field);
// A white pawn on the field's rank or higher, other than the one on the field, can push or take onto
// a square Black does not defend.
bool HasOtherWhitePawnSafeMove(const TChessboard& board, u8 field);
// The undefended black pawns: those whose way down the file White stops go to `stopped`, those with a
// free way to the first rank to `free`.
void ClassifyUndefendedBlackPawnPaths(const TChessboard& board, TFieldList<23>& stopped, TFieldList<23>& free);
// The squares above the field are black pawns up to the first one with a black officer beside it that
// protects it (bishop or queen diagonally, rook or queen straight, knight); false when a square above
// is not a black pawn first.
bool IsBlackPawnColumnSupported(const TChessboard& board, u8 field);
