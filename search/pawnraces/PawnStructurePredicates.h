// Fixed pawn structures as the choice of special heuristics and their relaxation read them.
#pragma once
#include "core/Chessboard.h"

// Sets PF_WRONG_BISHOP_ENDING when White's only officer (`whiteFigures` counts the king too) is a bishop
// that does not command the promotion square of White's rook pawns; clears it otherwise.
void UpdateWrongBishopFlag(TChessboard& board, u8 whiteFigures);
// A black pawn on the second rank, blocked by a white knight or bishop on its promotion square, alone on
// its rank's neighbour files and backed on its file by a black rook or queen.
bool IsBlackPawnBackedOnBlockedPromotionField(const TChessboard& board);
// At least three black pawns stand blocked only by what a white bishop holds.
bool AreBlackPawnsHeldByWhiteBishop(TChessboard& board);
// A white queen against the black king walled in by three pawns: 1 or -1 (the king on the fourth rank)
// when the pattern stands, 0 otherwise.
i8 ClassifyQueenAgainstKingWithThreePawns(const TChessboard& board);
// A black pawn defended by a black officer can move.
bool CanOfficerBackedBlackPawnMove(const TChessboard& board);
// The white pawn that guards (file, rank) free of pins: its square, 64 when two do, 255 when none.
u8 FindFreeWhitePawnGuard(const TChessboard& board, int file, int rank);
