// Small per-figure services for Black: the geometric mobility test of a black queen, and the jumps by
// which a black knight gives check. The pin-aware mobility tests of single black figures
// (CanBlackKnightMove, CanBlackRookMove, CanBlackBishopMove, TChessboard::CanBlackPieceMove), the
// discovered-check moves of the black king and pawns (TChessboard::GenerateBlackKingMovesLeavingWhiteKingLine,
// TChessboard::GenerateBlackPawnMovesLeavingWhiteKingLine) and the pin of a square by geometry
// (IsFieldPinnedToBlackKing) live in core/, which calls them itself.
#pragma once
#include "core/Chessboard.h"

// A neighbour of (file, rank), orthogonal ones first, is on the board and holds no black figure; no pin test.
bool BlackQueenHasMove(const TChessboard& board, int file, int rank);
// The jumps of the black knight on (file, rank) onto a square without a black figure from which it
// attacks the white king (promotion 0, sort key untouched); no pin test. Returns the count written.
u8 GenerateBlackKnightCheckingMoves(const TChessboard& board, int file, int rank, TMove* out);
